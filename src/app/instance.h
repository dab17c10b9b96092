#pragma once
// One running copy per log-on: the mutex, the marked main window, and the hand-off to it.

#include <windows.h>

#include <string_view>

namespace instance {

// True when this copy created the named mutex. The handle is kept until the process ends.
[[nodiscard]] bool IsFirstInstance(const char* mutexName);

// The first top-level window whose marker property reads exactly 1, or nothing.
[[nodiscard]] HWND FindRunningWindow();

// Looks for the marked window until it appears or `patienceMs` pass (the running copy may still
// be starting).
[[nodiscard]] HWND WaitForRunningWindow(unsigned patienceMs);

void MarkInstanceWindow(HWND window);

// Restores a minimised window, then brings it to the foreground.
void RestoreRunningWindow(HWND window);

// Sends the payload bytes in one WM_COPYDATA and waits at most the hand-off time-out.
void SendHandOff(HWND window, std::string_view payload);

}  // namespace instance
