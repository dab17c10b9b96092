/*
 * Carries out the hand-over to another running copy on Win32: window handles travel as integers
 * and are cast back to HWND, the marker is a window property, and the add-to-menu request is a
 * left-button-down message sent with a time limit. Failures are shown through the prompts, and
 * ending a handed-off copy first lets its pending messages run.
 */
#include "editor/hand_over_windows_win32.h"

#include "app/hand_off.h"
#include "win/errors.h"
#include "win/text.h"

namespace win {

namespace {
HWND AsWindow(std::uintptr_t handle) {
    return reinterpret_cast<HWND>(handle);
}
}  // namespace

bool HandOverWindowsOf::WindowExists(std::uintptr_t handle) const {
    return IsWindow(AsWindow(handle)) != FALSE;
}

std::uintptr_t HandOverWindowsOf::MarkerValue(std::uintptr_t handle) const {
    // GetPropW gives null, so 0 here, when the window has no marker property.
    return reinterpret_cast<std::uintptr_t>(GetPropW(AsWindow(handle), Widen(kInstanceMarker).c_str()));
}

std::uint32_t HandOverWindowsOf::ProcessOf(std::uintptr_t handle) const {
    DWORD process = 0;
    // 0 stands for a window whose process cannot be told.
    if (!GetWindowThreadProcessId(AsWindow(handle), &process)) return 0;
    return process;
}

std::uint32_t HandOverWindowsOf::OwnProcess() const {
    return GetCurrentProcessId();
}

// The message waits no longer than a hand-off does: a copy that hangs must not hang this one.
std::string HandOverWindowsOf::SendAddToMenu(std::uintptr_t handle) {
    HWND window = AsWindow(handle);
    IgnoreFailure(SetActiveWindow(window));
    IgnoreFailure(SetForegroundWindow(window));
    IgnoreFailure(BringWindowToTop(window));
    DWORD_PTR result = 0;
    // The error is cleared first so that a timeout that sets no error code is told apart and gets
    // the fixed message instead.
    SetLastError(0);
    if (!SendMessageTimeoutW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0, SMTO_NORMAL, kHandOffTimeoutMs, &result)) {
        const DWORD error = GetLastError();
        return error ? ErrorDescription(error) : std::string("The running copy of the program does not answer.");
    }
    return {};
}

void HandOverWindowsOf::ShowFailure(std::string_view description) {
    prompts_.Inform(description, kApplicationTitle);
}

void HandOverWindowsOf::EndHandedOff() {
    // Pending messages run before the callback unloads the window.
    PumpPendingMessages();
    endHandedOff_();
}

void PumpPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit request is posted again with its exit code and pumping stops, so the main
            // loop still ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace win
