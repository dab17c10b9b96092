#include "win/com_apartment.h"

namespace win {

namespace {

// Whether this thread's EnterComOnThisThread took an apartment that its end must give back.
thread_local bool enteredCom = false;

}  // namespace

void EnterComOnThisThread() noexcept {
    enteredCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

void LeaveComOnThisThread() noexcept {
    if (enteredCom) CoUninitialize();
    enteredCom = false;
}

}  // namespace win
