#pragma once
// A file or a text too large for memory is handled like any other that cannot be read or
// converted: the step answers nothing instead of letting the allocation failure escape.

#include <new>
#include <optional>
#include <stdexcept>

template <class Step>
auto NothingWhenOutOfMemory(Step&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}
