#pragma once
// COM on the current thread for as long as the object lives, as the shell and WIC need it. A
// thread that is already in an apartment keeps it: the other kind answers RPC_E_CHANGED_MODE, and
// nothing is undone at the end.

#include <objbase.h>

namespace win {

class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

// For the worker threads of a pool: COM from their start to their end.
void EnterComOnThisThread() noexcept;
void LeaveComOnThisThread() noexcept;

}  // namespace win
