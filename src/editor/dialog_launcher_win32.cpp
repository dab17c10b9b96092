/*
 * Makes the item dialog on each request from the parts given at construction, plus the memory that
 * every item dialog shares; the settings dialog comes from the stored factory.
 */
#include "editor/dialog_launcher_win32.h"

#include "win/theme_manifest.h"

#include "editor/item_dialog_win32.h"

namespace win {

std::unique_ptr<ItemDialog> WindowsDialogLauncher::NewItemDialog() {
    // A dialog's creation writes the visual-style manifest first when it is missing.
    InitXPTheme();
    // Without a `programTitle` function, the dialog gets an empty title.
    ItemDialogServices services{parts_.views,    parts_.window, parts_.settings,     parts_.fileSystem,
                                memory_,         parts_.programFolder,
                                parts_.programTitle ? parts_.programTitle() : std::string()};
    auto dialog = std::make_unique<ItemDialogWindow>(parts_.module, parts_.owner, std::move(services),
                                                     parts_.pictureWorkers);
    // The dialog-open flag is cleared here, because `Dispatcher::Show` refuses to show the window
    // while that flag is set.
    if (!dialog->Handle()) {
        parts_.window.SetDialogOpen(false);
        return nullptr;
    }
    return dialog;
}

}  // namespace win
