#pragma once
// The one dispatcher of the program's commands, `mPopUp_Click`. Every source of a command (the
// launcher menu itself, the menu bar, the keys, the toolbar, the tree, the command line) reduces it
// to an item of the launcher menu and lands here; an item that is not a command is an entry, whose
// target the shell opens.

#include <memory>
#include <string>
#include <string_view>

#include "editor/menu_views.h"
#include "editor/window_placement.h"
#include "model/prompts.h"
#include "model/settings_store.h"

class MenuDocument;

// The product's pages on the web, opened with the shell from the Help menu.
inline constexpr std::string_view kHelpPageAddress = "https://tovrinkits.example/help";
inline constexpr std::string_view kForumPageAddress = "https://tovrinkits.example/forum";

// The window states handed to the shell (the values of SW_SHOWNORMAL and SW_RESTORE).
inline constexpr int kShowNormal = 1;
inline constexpr int kShowRestore = 9;

inline constexpr std::string_view kRemoveQuestionStart = "Are you sure to want delete the menu item '";
inline constexpr std::string_view kRemoveQuestionEnd = "'?";

// The platform's document-opening service. Failures pass silently: nothing is answered.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a path or address with a verb (empty: the default verb) in a window state.
    virtual void Open(std::string_view path, std::string_view verb, int showCommand) = 0;
};

// What the dispatcher needs of the main window.
class DispatchWindow {
public:
    virtual ~DispatchWindow() = default;
    [[nodiscard]] virtual bool KeepOnTop() const = 0;
    [[nodiscard]] virtual bool DialogOpen() const = 0;
    virtual void SetDialogOpen(bool open) = 0;
    virtual void SetHandedOff(bool handedOff) = 0;
    // The show operations, each one platform call.
    virtual void ShowWindowAsIs() = 0;
    virtual void ShowWindowNormal() = 0;
    // The window's own show: shown and made the active window.
    virtual void ShowOwn() = 0;
    virtual void RestoreWindow() = 0;
    // The unload step, which saves and ends the program.
    virtual void UnloadWindow() = 0;
    // The window's placement, for the dialog bracket.
    [[nodiscard]] virtual PlacementWindow& PlacementOfWindow() = 0;
};

// The document commands the table runs.
class DispatchDocument {
public:
    virtual ~DispatchDocument() = default;
    virtual void NewMenuDocument() = 0;
    virtual void OpenMenuFile(const std::string& path) = 0;
    virtual void SaveMenuFile(const std::string& path, bool saveAs) = 0;
    [[nodiscard]] virtual std::string ProgramTitle() const = 0;
};

// The document commands on the open MenuDocument.
class MenuDocumentCommands final : public DispatchDocument {
public:
    explicit MenuDocumentCommands(MenuDocument& document) : document_(document) {}
    void NewMenuDocument() override;
    void OpenMenuFile(const std::string& path) override;
    void SaveMenuFile(const std::string& path, bool saveAs) override;
    [[nodiscard]] std::string ProgramTitle() const override;

private:
    MenuDocument& document_;
};

// The item details dialog, one per use.
class ItemDialog {
public:
    virtual ~ItemDialog() = default;
    // `Mparentkey`: the node a new entry goes under.
    virtual void SetParentKey(std::string_view key) = 0;
    // Loads an entry to edit; false when the collection has no such entry.
    virtual bool LoadItem(std::string_view key) = 0;
    // Modal, owned by the main window; returns when the dialog has closed.
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
};

// The settings dialog, one per use.
class SettingsDialog {
public:
    virtual ~SettingsDialog() = default;
    virtual void ShowModal() = 0;
};

// Makes the dialogs; null where a dialog cannot be made, and the command then does nothing.
class DialogLauncher {
public:
    virtual ~DialogLauncher() = default;
    [[nodiscard]] virtual std::unique_ptr<ItemDialog> NewItemDialog() = 0;
    [[nodiscard]] virtual std::unique_ptr<SettingsDialog> NewSettingsDialog() = 0;
};

class Dispatcher {
public:
    Dispatcher(MenuViews& views, DispatchWindow& window, DispatchDocument& document, SettingsStore& settings,
               Prompts& prompts, Shell& shell, DialogLauncher& dialogs);
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Runs the item of the launcher menu at `index`: its command, or for an entry (and any key
    // that is no command) the entry's target.
    void mPopUp_Click(int index);
    // A command key from a source other than the launcher menu: looked up there (`IndexForKey`)
    // and dispatched; without a launcher menu nothing runs.
    void RunKey(std::string_view key);

    void RemoveSelectedEntry();
    // Removes the entry with that key and every entry under it, depth first, with their images;
    // the tree keeps its nodes (the caller removes the branch's top node).
    void RemoveEntryBranch(std::string_view key);
    void OpenEntryTarget(std::string_view key);
    void ShellOpen(std::string_view address);

private:
    void AddItem();
    void EditItem();
    void Settings();
    void Show();
    void Exit();
    void OpenBracket();
    void CloseBracket();
    void RemoveBranchAt(NodeId top);

    MenuViews& views_;
    DispatchWindow& window_;
    DispatchDocument& document_;
    SettingsStore& settings_;
    Prompts& prompts_;
    Shell& shell_;
    DialogLauncher& dialogs_;
};
