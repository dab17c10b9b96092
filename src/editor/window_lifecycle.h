#pragma once
// The main window's shut-down sequence (`Form_Unload`): what ends with the window, in order.

#include "model/settings_store.h"

// The steps that only the window and its owner can take.
class UnloadSteps {
public:
    virtual ~UnloadSteps() = default;
    virtual void CloseHelpWindows() = 0;
    // From here on no hand-off reaches the window.
    virtual void DetachHandOff() = 0;
    // The document's rules at exit: an untitled menu is named, a changed menu saved without a
    // question, and the current file remembered as "LastOpen".
    virtual void SaveDocumentOnExit() = 0;
    virtual void ReleaseCollection() = 0;
    virtual void ReleaseLauncherMenu() = 0;
    // Destroys the window; the message loop then ends and with it the program.
    virtual void DestroyWindow() = 0;
};

class Unloader {
public:
    // Runs the sequence; a copy that has handed its command over saves nothing and leaves
    // "WinHandle" to the running copy. Runs once: answers false, doing nothing, when it ran before
    // (the end of the session and a close can both ask for it).
    bool Unload(UnloadSteps& steps, SettingsStore& store, bool handedOff);
    [[nodiscard]] bool Unloaded() const { return unloaded_; }

private:
    bool unloaded_ = false;
};
