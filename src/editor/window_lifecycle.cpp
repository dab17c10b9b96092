#include "editor/window_lifecycle.h"

#include "editor/parse_command.h"
#include "editor/window_placement.h"

bool Unloader::Unload(UnloadSteps& steps, SettingsStore& store, bool handedOff) {
    if (unloaded_) return false;
    unloaded_ = true;
    steps.CloseHelpWindows();
    steps.DetachHandOff();
    if (!handedOff) {
        steps.SaveDocumentOnExit();
        store.WriteSetting(kPlacementApplication, kWindowSettingsSection, kWinHandleKey, "");
    }
    steps.ReleaseCollection();
    steps.ReleaseLauncherMenu();
    // Destroying the window first deletes the tray icon and unloads the tray window.
    steps.DestroyWindow();
    return true;
}
