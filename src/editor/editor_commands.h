#pragma once
// What the menu bar, the keys and the toolbar of the main window ask for: each command number
// stands for one command key, and the toolbar's buttons are laid out from one table.

#include <span>
#include <string_view>

// Keys of the window's own commands besides the dispatcher's command keys ("new", "exit", ...).
inline constexpr std::string_view kPinToggleKey = "pinup";
inline constexpr std::string_view kHelpKey = "help";
inline constexpr std::string_view kForumsKey = "forums";

// The command key of a menu, key or toolbar command number; empty for any other number.
[[nodiscard]] std::string_view CommandKeyForId(int commandId);

// The toolbar `tbrMain`, left to right. A separator has no key.
struct ToolbarButton {
    std::string_view key;      // the button's key ("newmenu", ..., "PinUp")
    std::string_view tooltip;
    int picture;               // 1-based in `imgTools`
    int commandId;
};
[[nodiscard]] std::span<const ToolbarButton> ToolbarButtons();

// The toolbar pictures, in the order of `imgTools`.
inline constexpr std::string_view kToolPictureKeys[] = {"NewMenu",    "OpenMenu", "SaveMenu", "NewItem",
                                                        "EditItem",   "DeleteItem", "Settings", "dragmove",
                                                        "PinUp",      "PinDown"};
inline constexpr int kPinUpPicture = 9, kPinDownPicture = 10;
