#pragma once
// What every fuzz target shares: a check that stops the run with the input's finding, so that
// libFuzzer keeps the input and the replay of the regression inputs fails on it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition, what)                                                          \
    do {                                                                                     \
        if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, #condition, what);                \
    } while (false)

namespace fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* condition, std::string_view what) {
    std::fprintf(stderr, "%s:%d: check failed: %s: %.*s\n", file, line, condition, static_cast<int>(what.size()),
                 what.data());
    std::abort();
}

// The input split in two at its first zero byte; `second` is empty when there is none.
struct Halves {
    std::string_view first, second;
    bool split = false;
};
inline Halves SplitAtZero(std::string_view input) {
    const auto zero = input.find('\0');
    if (zero == std::string_view::npos) return {input, {}, false};
    return {input.substr(0, zero), input.substr(zero + 1), true};
}

}  // namespace fuzz
