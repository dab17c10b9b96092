#pragma once
// One running copy per log-on: the mutex, the marked main window, and the hand-off to it.

#include <windows.h>

#include <string_view>

#include "app/hand_off.h"

namespace instance {

// Creates the named mutex and tells from the outcome whether this copy is the first. When it is,
// the handle is kept until the process ends.
[[nodiscard]] FirstInstance IsFirstInstance(const char* mutexName);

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

// The running copy's marked window, as the later copy hands over to it.
class MarkedWindow final : public RunningWindow {
public:
    explicit MarkedWindow(HWND window) : window_(window) {}
    [[nodiscard]] bool Visible() const override;
    void AllowForeground() override;
    void SendHandOff(std::string_view payload) override;
    void Restore() override;

private:
    HWND window_;
};

}  // namespace instance
