#pragma once
// The dialogs that the commands open, made fresh for every use: the item details dialog and the
// settings dialog.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/dispatcher.h"
#include "editor/item_dialog.h"
#include "editor/menu_views.h"
#include "model/file_system.h"
#include "model/settings_store.h"

namespace win {

class WindowsPictureWorkers;

struct DialogParts {
    HINSTANCE module;
    HWND owner;  // the main window
    MenuViews& views;
    DispatchWindow& window;
    SettingsStore& settings;
    const FileSystem& fileSystem;
    std::string programFolder;
    // `ProgramTitle` as it is when a dialog opens.
    std::function<std::string()> programTitle;
    // Makes the settings dialog; null when its window cannot be made.
    std::function<std::unique_ptr<SettingsDialog>()> newSettingsDialog;
    // Where the item dialog's preview is made; none: on the interface thread.
    WindowsPictureWorkers* pictureWorkers = nullptr;
};

class WindowsDialogLauncher final : public DialogLauncher {
public:
    explicit WindowsDialogLauncher(DialogParts parts) : parts_(std::move(parts)) {}

    // The item dialog, created hidden and loaded; null when its window cannot be made.
    [[nodiscard]] std::unique_ptr<ItemDialog> NewItemDialog() override;
    [[nodiscard]] std::unique_ptr<SettingsDialog> NewSettingsDialog() override {
        return parts_.newSettingsDialog ? parts_.newSettingsDialog() : nullptr;
    }

    // What every item dialog remembers while the program runs.
    [[nodiscard]] ItemDialogMemory& Memory() { return memory_; }

private:
    DialogParts parts_;
    ItemDialogMemory memory_;
};

}  // namespace win
