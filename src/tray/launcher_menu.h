#pragma once
// The launcher menu: the program's one popup menu, popped up from the tray and from the tree, and
// its table of commands. Sixteen fixed items come first; the entries follow.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "tray/popup_menu.h"

// The separator that stands before the first entry item.
inline constexpr std::string_view kEntrySeparatorKey = "M0SEP";

// The 1-based position of the image stored under a key in the working image list; 0 when there is none.
using PicturePositionForKey = std::function<int(std::string_view key)>;

// A new launcher menu with the fixed items, owned by `owner` and drawing its pictures from
// `pictures`. The caller replaces its old menu object with the one answered (and connects Click).
[[nodiscard]] std::unique_ptr<PopupMenu> BuildLauncherMenu(std::uintptr_t owner, std::shared_ptr<MenuPictures> pictures,
                                                           const PicturePositionForKey& picturePositionForKey);

// The tray form: "Show", separator, "&Close Menu", "E&xit", then the entries.
void ApplyTrayMenuMode(PopupMenu& menu);
// The editing form: "Add Item", "Edit Item", "Remove Item", separator, "&Close Menu", then the
// entries; the document commands and their separators show as `flag` says.
void ApplyEditMenuMode(PopupMenu& menu, bool flag);
