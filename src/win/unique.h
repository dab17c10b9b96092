/*
 * Holds one handle and calls Close on it when it is replaced or destroyed; a value-initialised
 * Handle counts as empty, and a move leaves its source empty.
 */
#pragma once
// An owning handle that cannot be copied.

#include <utility>

namespace win {

template <class Handle, auto Close>
class Unique {
public:
    Unique() = default;
    explicit Unique(Handle h) : h_(h) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : h_(std::exchange(other.h_, Handle{})) {}
    Unique& operator=(Unique&& other) noexcept {
        reset(std::exchange(other.h_, Handle{}));
        return *this;
    }
    ~Unique() { reset(); }

    [[nodiscard]] Handle get() const { return h_; }
    // Hands the handle back without closing it; the caller then owns it.
    [[nodiscard]] Handle release() { return std::exchange(h_, Handle{}); }
    explicit operator bool() const { return h_ != Handle{}; }
    void reset(Handle h = {}) {
        if (h_) Close(h_);
        h_ = h;
    }

private:
    Handle h_{};
};

}  // namespace win
