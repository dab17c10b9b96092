#include "editor/parse_command.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "editor/menu_views.h"
#include "editor/window_placement.h"
#include "model/file_utils.h"
#include "model/menu_document.h"
#include "model/menu_items.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Windows paths name one file whatever the letter case of their ASCII letters.
bool SamePath(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

void WriteCommand(SettingsStore& store, std::string_view text) {
    store.WriteSetting(kPlacementApplication, kWindowSettingsSection, kCommandKey, text);
}

constexpr std::string_view kNoAddressFailure =
    "The web site entry has no address: the caption must be followed by \"^\" and the address.";

}  // namespace

std::string FileToLoad(std::string_view text, const SettingsStore& store) {
    if (!StartsWith(text, "/f")) return store.ReadSetting(kLastOpenApplication, kLastOpenSection, kLastOpenKey, "");
    // The association passes the path in double quotes.
    std::string path(text.substr(2));
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

bool IsOtherRunningCopy(std::string_view storedHandle, const HandOverWindows& windows) {
    std::uintptr_t handle = 0;
    const char* const end = storedHandle.data() + storedHandle.size();
    const auto [stop, error] = std::from_chars(storedHandle.data(), end, handle);
    if (error != std::errc() || stop != end || handle == 0) return false;
    if (handle == windows.OwnWindow()) return false;
    // The marker before anything is sent: a handle left behind by a copy that ended without
    // unloading may by now name any program's window.
    if (!windows.WindowExists(handle) || windows.MarkerValue(handle) != 1) return false;
    return windows.ProcessOf(handle) != windows.OwnProcess();
}

bool ShowAddToMenu(std::string_view text, SettingsStore& store, HandOverWindows& windows) {
    const std::string stored = store.ReadSetting(kPlacementApplication, kWindowSettingsSection, kWinHandleKey, "");
    if (stored.empty()) return false;
    if (!IsOtherRunningCopy(stored, windows)) return false;
    WriteCommand(store, text);
    const std::string failure = windows.SendAddToMenu(std::stoull(stored));
    if (!failure.empty()) {
        // Nothing went over: the command is this copy's to carry out, and not the other's later.
        WriteCommand(store, "");
        windows.ShowFailure(failure);
        return false;
    }
    windows.EndHandedOff();
    return true;
}

void ParseCommand(std::string_view text, const CommandContext& context) {
    // A later copy started without arguments hands over a lone U+0000; no path or form holds one,
    // so a text is read up to its first U+0000, as every platform call would read it.
    const bool emptyHandOff = !text.empty() && text.front() == '\0';
    const std::string_view command = text.substr(0, text.find('\0'));

    // 1., 2.
    const std::string file = FileToLoad(command, context.store);
    if (!StartsWith(command, "/f") && !command.empty()) {
        if (StartsWith(command, "ie") || (!context.ownText.empty() && !StartsWith(command, "sm^"))) {
            // Handed to another copy: this one is ending, and the handle stored under "WinHandle"
            // stays the other copy's.
            if (ShowAddToMenu(command, context.store, context.handOver)) return;
        }
    }

    // 3., 4.
    context.document.SetProgramTitle(std::string(kProgramTitleText));
    context.window.SetCaption(kProgramTitleText);
    context.store.WriteSetting(kPlacementApplication, kWindowSettingsSection, kWinHandleKey,
                               std::to_string(context.window.HandleValue()));
    // 5.
    if (context.switches) shell::ReadSwitches(context.store, *context.switches);

    // 6. A handed-over text runs on the open document when that is the one to load: reloading it
    // would ask about (or, untitled, drop) the changes made since.
    const bool exists = FileExists(context.fs, file);
    const std::string open = context.document.CurrentFile();
    const bool handedOver = context.origin == CommandOrigin::HandedOver;
    const bool alreadyOpen = exists ? !open.empty() && SamePath(file, open) : open.empty();
    if (handedOver && alreadyOpen) {
        // Kept as it is.
    } else if (exists) {
        context.document.OpenMenuFile(file);
    } else {
        context.document.StartEmpty(handedOver);
    }

    // 7., 8.
    if (StartsWith(command, "/f")) return;
    if (command == "/m" || emptyHandOff) {
        context.window.RunShow();
        return;
    }
    // 9.
    if (!StartsWith(command, "ie")) {
        if (StartsWith(command, "sm")) {
            context.window.HideAndStartShowMenuTimer();
            return;
        }
        if (command.empty()) return;
    }
    // 10.
    WriteCommand(context.store, command);
    context.window.AddToMenuClick();
}

bool EntryFromCommand(std::string_view command, const FileSystem& fs, CommandEntry& entry, std::string& failure) {
    if (StartsWith(command, "ie")) {
        const std::string_view rest = command.substr(std::min<std::size_t>(3, command.size()));
        const auto caret = rest.find('^');
        if (caret == std::string_view::npos) {
            failure = std::string(kNoAddressFailure);
            return false;
        }
        entry = {std::string(rest.substr(0, caret)), std::string(rest.substr(caret + 1)), 2};
        return true;
    }
    if (StartsWith(command, "sm^")) {
        entry = {};
        return true;
    }
    const LastPathPart last = GetLastPathPart(fs, command);
    entry = {last.part, std::string(command), last.folderFlag};
    return true;
}

void AddToMenuClick(SettingsStore& store, const FileSystem& fs, clsMenuItems* items, AddToMenuTarget& target) {
    // 1. Taken at once: a message box below lets messages through, and the command must not run twice.
    const std::string command = store.ReadSetting(kPlacementApplication, kWindowSettingsSection, kCommandKey, "");
    WriteCommand(store, "");
    if (command.empty()) return;
    if (command.front() == '\0') {
        // The empty hand-off: nothing to add, the window comes up.
        target.RunShow();
        return;
    }
    try {
        // 3. Checked before an id is taken, so that a malformed text adds nothing.
        CommandEntry described;
        std::string failure;
        if (!EntryFromCommand(command, fs, described, failure)) {
            target.ShowFailure(failure);
            return;
        }
        // 2.
        if (!items) {
            target.ShowFailure("No menu is open.");
            return;
        }
        const MenuItemPtr entry = items->NewMenu();
        if (!entry) {
            target.ShowFailure(items->Error());
            return;
        }
        // 4.
        std::string parent = target.SelectedKey();
        if (parent.empty()) parent = std::string(kRootKey);
        // 5.
        entry->Caption = std::move(described.caption);
        entry->FileType = described.kind;
        entry->FilePath = std::move(described.path);
        entry->Image.clear();
        entry->Menu_Key = "M" + std::to_string(entry->Menu_ID);
        entry->Parant_Menu = std::move(parent);
        if (!items->AddMenu(entry)) {
            target.ShowFailure(items->Error());
            return;
        }
        target.ShowAddedEntry(entry);
    } catch (const std::bad_alloc&) {
        target.ShowFailure("Out of memory.");
        return;
    }
    // 6.
    target.PumpMessages();
    target.RunShow();
}
