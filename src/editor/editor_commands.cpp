/*
 * Maps the window's command numbers to command keys and lays out the main toolbar; both read
 * constant tables only.
 */
#include "editor/editor_commands.h"

#include "editor/main_window_resources.h"

namespace {

struct CommandName {
    int id;
    std::string_view key;
};

// Searched from the top, so the first row with a given number wins.
constexpr CommandName kCommands[] = {
    {IDM_NEW, "new"},
    {IDM_OPEN, "open"},
    {IDM_SAVE, "save"},
    {IDM_SAVEAS, "saveas"},
    {IDM_EXIT, "exit"},
    {IDM_ADDITEM, "additem"},
    {IDM_EDITITEM, "edititem"},
    {IDM_REMOVEITEM, "removeitem"},
    {IDM_SETTINGS, "settings"},
    {IDM_PIN, kPinToggleKey},
    {IDM_HELP, kHelpKey},
    {IDM_FORUMS, kForumsKey},
};

// Its picture 0 names no picture, as pictures count from 1.
constexpr ToolbarButton kSeparator{{}, {}, 0, 0};

// Eight buttons at positions 1, 3, ..., 15 with a separator after each of the first seven.
constexpr ToolbarButton kToolbar[] = {
    {"newmenu", "New Menu", 1, IDM_NEW},
    kSeparator,
    {"open", "Open Menu", 2, IDM_OPEN},
    kSeparator,
    {"save", "Save Menu", 3, IDM_SAVE},
    kSeparator,
    {"additem", "Add new menuitem", 4, IDM_ADDITEM},
    kSeparator,
    {"edititem", "Edit the selected item", 5, IDM_EDITITEM},
    kSeparator,
    {"removeitem", "Remove the selected item", 6, IDM_REMOVEITEM},
    kSeparator,
    {"settings", "Settings", 7, IDM_SETTINGS},
    kSeparator,
    {"PinUp", "Set window on top of other windows", 9, IDM_PIN},
};

}  // namespace

std::string_view CommandKeyForId(int commandId) {
    for (const CommandName& command : kCommands) {
        if (command.id == commandId) return command.key;
    }
    return {};
}

// The span views the static table, so it stays valid for the whole run and may be kept.
std::span<const ToolbarButton> ToolbarButtons() {
    return kToolbar;
}
