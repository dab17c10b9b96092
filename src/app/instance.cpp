#include "app/instance.h"

#include "app/hand_off.h"
#include "win/errors.h"

namespace instance {

bool IsFirstInstance(const char* mutexName) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) CloseHandle(mutex);
        return false;
    }
    // Held, never closed, until the process ends: that is what marks this copy as the first.
    return true;
}

namespace {

BOOL CALLBACK FindMarked(HWND window, LPARAM found) {
    if (reinterpret_cast<UINT_PTR>(GetPropA(window, kInstanceMarker)) == 1) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindRunningWindow() {
    HWND found = nullptr;
    win::IgnoreFailure(EnumWindows(&FindMarked, reinterpret_cast<LPARAM>(&found)));  // FALSE when stopped early
    return found;
}

HWND WaitForRunningWindow(unsigned patienceMs) {
    const ULONGLONG deadline = GetTickCount64() + patienceMs;
    for (;;) {
        if (HWND window = FindRunningWindow()) return window;
        if (GetTickCount64() >= deadline) return nullptr;
        Sleep(50);
    }
}

void MarkInstanceWindow(HWND window) {
    SetPropA(window, kInstanceMarker, reinterpret_cast<HANDLE>(1));
}

void RestoreRunningWindow(HWND window) {
    if (IsIconic(window)) SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    SetForegroundWindow(window);
}

void SendHandOff(HWND window, std::string_view payload) {
    COPYDATASTRUCT data{};
    data.dwData = 0;
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = const_cast<char*>(payload.data());
    DWORD_PTR answer = 0;
    // Success, time-out and the answer alike: the hand-off is done either way.
    win::IgnoreFailure(SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                                           kHandOffTimeoutMs, &answer));
}

}  // namespace instance
