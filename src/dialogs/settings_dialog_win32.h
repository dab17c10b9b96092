#pragma once
// The settings dialog `frmSettings`: a frame with the settings picture and one row per switch
// (start at log-on, the browser entries, the explorer folder command), "&Ok" and "&Cancel".
// Modal over the main window; OK stores and applies the boxes, Cancel, Esc and the close box
// change nothing.

#include <windows.h>

#include <memory>
#include <string>

#include "editor/dispatcher.h"
#include "model/code_page.h"
#include "model/prompts.h"
#include "model/settings_store.h"
#include "shell/settings.h"

namespace win {

class SettingsDialogWindow final : public SettingsDialog {
public:
    // `switches` are the ones the process remembers; `entries` applies them on OK.
    SettingsDialogWindow(HINSTANCE module, HWND owner, SettingsStore& store, shell::ShellSwitches& switches,
                         shell::ShellIntegration& entries, std::string programFolder)
        : module_(module), owner_(owner), store_(store), switches_(switches), entries_(entries),
          programFolder_(std::move(programFolder)) {}
    SettingsDialogWindow(const SettingsDialogWindow&) = delete;
    SettingsDialogWindow& operator=(const SettingsDialogWindow&) = delete;

    // Returns once the dialog has closed.
    void ShowModal() override;

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowBoxes(const shell::SettingsBoxes& boxes);
    [[nodiscard]] shell::SettingsBoxes Boxes() const;

    HINSTANCE module_;
    HWND owner_;
    HWND hwnd_ = nullptr;
    SettingsStore& store_;
    shell::ShellSwitches& switches_;
    shell::ShellIntegration& entries_;
    std::string programFolder_;
};

// The settings dialog over the real registry, for the "settings" command.
[[nodiscard]] std::unique_ptr<SettingsDialog> NewSettingsDialog(HINSTANCE module, HWND owner, SettingsStore& store,
                                                                shell::ShellSwitches& switches,
                                                                const CodePage& codePage, Prompts& prompts,
                                                                std::string programFolder);

}  // namespace win
