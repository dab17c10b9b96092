#pragma once
// The second hand-over channel on the window system: another running copy's marked main window
// is told by its marker property and its process, and is sent the left-button-down message.

#include <windows.h>

#include <functional>

#include "editor/parse_command.h"
#include "model/prompts.h"

namespace win {

class HandOverWindowsOf final : public HandOverWindows {
public:
    // `endHandedOff` sets `HandedOff` and unloads the main window `own`.
    HandOverWindowsOf(HWND own, Prompts& prompts, std::function<void()> endHandedOff)
        : own_(own), prompts_(prompts), endHandedOff_(std::move(endHandedOff)) {}

    [[nodiscard]] bool WindowExists(std::uintptr_t handle) const override;
    [[nodiscard]] std::uintptr_t MarkerValue(std::uintptr_t handle) const override;
    [[nodiscard]] std::uint32_t ProcessOf(std::uintptr_t handle) const override;
    [[nodiscard]] std::uint32_t OwnProcess() const override;
    [[nodiscard]] std::uintptr_t OwnWindow() const override { return reinterpret_cast<std::uintptr_t>(own_); }
    std::string SendAddToMenu(std::uintptr_t handle) override;
    void ShowFailure(std::string_view description) override;
    void EndHandedOff() override;

private:
    HWND own_;
    Prompts& prompts_;
    std::function<void()> endHandedOff_;
};

// Lets every pending message of this thread through; a quit request is put back for the loop.
void PumpPendingMessages();

}  // namespace win
