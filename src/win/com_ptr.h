#pragma once
// An owning COM interface pointer that cannot be copied.

#include <unknwn.h>

#include <utility>

namespace win {

template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        Reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ~ComPtr() { Reset(); }

    [[nodiscard]] Interface* Get() const { return p_; }
    Interface* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For a call that hands out a new reference: releases what is held first.
    [[nodiscard]] Interface** Put() {
        Reset();
        return &p_;
    }
    void Reset(Interface* p = nullptr) {
        if (p_) p_->Release();
        p_ = p;
    }

private:
    Interface* p_ = nullptr;
};

}  // namespace win
