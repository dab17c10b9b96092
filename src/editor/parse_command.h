#pragma once
// Carrying out one command text (`ParseCommand`): which menu file is loaded, the caption, the
// running window's handle in the settings, and the command forms: "/f" opens a file, "/m" shows
// the window, "sm" pops the editing menu up, "ie" adds a web site, any other text adds a path.
// The program runs it once for its own argument text and once for every text handed over.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/file_system.h"
#include "model/prompts.h"
#include "model/settings_store.h"
#include "shell/settings.h"

class clsMenuItems;
class clsMenuItem;

inline constexpr std::string_view kProgramTitleText = "Tovrin Kits 1.0";
inline constexpr std::string_view kWinHandleKey = "WinHandle";
inline constexpr std::string_view kCommandKey = "Command";
// `tmrShowMenu`: the "sm" form pops its menu up this long after the command has returned.
inline constexpr unsigned kShowMenuDelayMs = 10;

// The document operations a command text uses.
class CommandDocument {
public:
    virtual ~CommandDocument() = default;
    virtual void SetProgramTitle(std::string title) = 0;
    virtual void OpenMenuFile(const std::string& path) = 0;
    // No file to load: an empty untitled menu. `askFirst` false drops unsaved changes without a
    // question (the start-up rule); true asks whether to save them first.
    virtual void StartEmpty(bool askFirst) = 0;
    // `CurrentFile`: empty while the open menu is untitled.
    [[nodiscard]] virtual std::string CurrentFile() const = 0;
};

// What a command text asks of the main window.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    virtual void SetCaption(std::string_view caption) = 0;
    [[nodiscard]] virtual std::uintptr_t HandleValue() const = 0;  // the window handle as a number
    // The "show" command, through the dispatcher.
    virtual void RunShow() = 0;
    // The "sm" form: hide the window and start `tmrShowMenu`.
    virtual void HideAndStartShowMenuTimer() = 0;
    // `cmdAddToMenu_Click`: adds the entry that "Command" describes.
    virtual void AddToMenuClick() = 0;
};

// The second hand-over channel's view of windows: whether a stored handle is another running
// copy's main window, and the sending itself.
class HandOverWindows {
public:
    virtual ~HandOverWindows() = default;
    [[nodiscard]] virtual bool WindowExists(std::uintptr_t handle) const = 0;
    // The value of the instance marker property on the window (0 when it has none).
    [[nodiscard]] virtual std::uintptr_t MarkerValue(std::uintptr_t handle) const = 0;
    [[nodiscard]] virtual std::uint32_t ProcessOf(std::uintptr_t handle) const = 0;
    [[nodiscard]] virtual std::uint32_t OwnProcess() const = 0;
    [[nodiscard]] virtual std::uintptr_t OwnWindow() const = 0;
    // SetActiveWindow, SetForegroundWindow, BringWindowToTop, then the left-button-down message.
    // Answers the failure's description, empty on success.
    virtual std::string SendAddToMenu(std::uintptr_t handle) = 0;
    virtual void ShowFailure(std::string_view description) = 0;
    // Lets the pending messages through, sets `HandedOff` and unloads the main window.
    virtual void EndHandedOff() = 0;
};

// Whether the stored "WinHandle" text names another running copy's marked main window: never
// this window, a window of another program or a handle of a window that is gone.
[[nodiscard]] bool IsOtherRunningCopy(std::string_view storedHandle, const HandOverWindows& windows);

// `ShowAddToMenu`: hands the text to another running copy. Answers true when it did, and this
// copy is then ending; false when there is no such copy (or the sending failed) and the text is
// carried out here.
bool ShowAddToMenu(std::string_view text, SettingsStore& store, HandOverWindows& windows);

// Where a command text comes from.
enum class CommandOrigin {
    OwnText,     // the program's own argument text, at start-up
    HandedOver,  // a later copy's text, delivered through the hand-off
};

struct CommandContext {
    SettingsStore& store;
    const FileSystem& fs;
    CommandDocument& document;
    CommandWindow& window;
    HandOverWindows& handOver;
    std::string_view ownText;  // the program's own argument text
    CommandOrigin origin = CommandOrigin::OwnText;
    // The shell-integration switches that every command text reads afresh from the store.
    shell::ShellSwitches* switches = nullptr;
};

// The file a command text loads: the "/f" path without its double quotes, else "LastOpen".
[[nodiscard]] std::string FileToLoad(std::string_view text, const SettingsStore& store);

void ParseCommand(std::string_view text, const CommandContext& context);

// The entry a command text describes, before it is given an id and a parent.
struct CommandEntry {
    std::string caption;
    std::string path;
    int32_t kind = 0;  // `FileType`
};
// Caption, path and kind from a command: the "ie" form (kind 2), "sm^" (an empty entry), else a
// path. An "ie" text without a "^" after its third character has no entry: the failure's
// description is set instead.
[[nodiscard]] bool EntryFromCommand(std::string_view command, const FileSystem& fs, CommandEntry& entry,
                                    std::string& failure);

// What `cmdAddToMenu_Click` needs of the editor.
class AddToMenuTarget {
public:
    virtual ~AddToMenuTarget() = default;
    // The key of the tree's selected node; empty when none is selected.
    [[nodiscard]] virtual std::string SelectedKey() const = 0;
    // Shows a stored entry in the tree, the image list and the launcher menu; sets `IsDirty`.
    virtual void ShowAddedEntry(const std::shared_ptr<clsMenuItem>& entry) = 0;
    virtual void PumpMessages() = 0;
    virtual void RunShow() = 0;
    virtual void ShowFailure(std::string_view description) = 0;
};

// `cmdAddToMenu_Click`: takes "Command" (emptying it at once) and adds the entry it describes
// under the selected node, then shows the window.
void AddToMenuClick(SettingsStore& store, const FileSystem& fs, clsMenuItems* items, AddToMenuTarget& target);
