#include "app/instance.h"

#include "app/hand_off.h"
#include "win/errors.h"

namespace instance {

FirstInstance IsFirstInstance(const char* mutexName) {
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName);
    const DWORD error = GetLastError();
    const FirstInstance answer = DecideFirstInstance(mutex != nullptr, error);
    // Held, never closed, until the process ends: that is what marks this copy as the first.
    if (answer != FirstInstance::Yes && mutex) CloseHandle(mutex);
    return answer;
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

// A running copy that has stopped answering must not keep this copy alive: the restore waits
// as long as a hand-off does, and not at all for a window the system already takes for hung.
void RestoreRunningWindow(HWND window) {
    if (IsIconic(window)) {
        DWORD_PTR answer = 0;
        win::IgnoreFailure(SendMessageTimeoutA(window, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG,
                                               kHandOffTimeoutMs, &answer));
    }
    win::IgnoreFailure(SetForegroundWindow(window));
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

bool MarkedWindow::Visible() const {
    return IsWindowVisible(window_) != FALSE;
}

// Only the copy that the user just started may take the foreground; the running copy may only
// when this one passes the right on, before anything is sent.
void MarkedWindow::AllowForeground() {
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window_, &processId) || processId == 0) return;
    // Fails when this copy holds no right to pass on; the running copy then simply stays behind.
    win::IgnoreFailure(AllowSetForegroundWindow(processId));
}

void MarkedWindow::SendHandOff(std::string_view payload) {
    instance::SendHandOff(window_, payload);
}

void MarkedWindow::Restore() {
    RestoreRunningWindow(window_);
}

}  // namespace instance
