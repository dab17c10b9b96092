/*
 * Builds the launcher menu's sixteen fixed items from a table, then switches them between the tray
 * form and the editing form. BuildLauncherMenu adds the items in table order, so they take indexes
 * 1 to 16, and looks up each picture through the caller's callback. Each Apply function walks
 * kVisibility and finds items by key, so it must run after the menu is built. "sep5" and
 * "closemenu" have no row in kVisibility and keep the visibility they were added with.
 */
#include "tray/launcher_menu.h"

#include <array>

namespace {

struct FixedItem {
    std::string_view caption;
    std::string_view key;
    std::string_view pictureKey;  // empty: no picture
};

constexpr std::array<FixedItem, 16> kFixedItems{{
    {"Add Item", "additem", "newmenu"},
    {"-", "sep1", ""},
    {"Edit Item", "edititem", "editmenu"},
    {"Remove Item", "removeitem", "removemenu"},
    {"-", "sep2", ""},
    {"New Menu", "new", "new"},
    {"Open Menu", "open", "open"},
    {"-", "sep3", ""},
    {"Save Menu", "save", "save"},
    {"Save As Menu", "saveas", ""},
    {"-", "sep4", ""},
    {"Show", "show", ""},
    {"Settings", "settings", "tools"},
    {"-", "sep5", ""},
    {"&Close Menu", "closemenu", ""},
    {"E&xit", "exit", ""},
}};

// How a form shows one of the fixed items. "sep5" and "closemenu" are in both forms and are never
// touched, nor are the entries and their separator.
enum class Shown { Yes, No, AsFlag };

struct Visibility {
    std::string_view key;
    Shown tray;
    Shown edit;
};

constexpr std::array<Visibility, 14> kVisibility{{
    {"additem", Shown::No, Shown::Yes},
    {"edititem", Shown::No, Shown::Yes},
    {"removeitem", Shown::No, Shown::Yes},
    {"sep1", Shown::No, Shown::No},
    {"sep2", Shown::No, Shown::No},
    {"new", Shown::No, Shown::AsFlag},
    {"open", Shown::No, Shown::AsFlag},
    {"sep3", Shown::No, Shown::AsFlag},
    {"save", Shown::No, Shown::AsFlag},
    {"saveas", Shown::No, Shown::AsFlag},
    {"sep4", Shown::No, Shown::AsFlag},
    {"show", Shown::Yes, Shown::No},
    {"exit", Shown::Yes, Shown::No},
    {"settings", Shown::No, Shown::No},
}};

// Yes always shows the item, No never does, and AsFlag shows it only when flag is true; the tray
// form passes false, so its AsFlag rows are hidden.
bool Resolve(Shown shown, bool flag) { return shown == Shown::Yes || (shown == Shown::AsFlag && flag); }

}  // namespace

std::unique_ptr<PopupMenu> BuildLauncherMenu(std::uintptr_t owner, std::shared_ptr<MenuPictures> pictures,
                                             const PicturePositionForKey& picturePositionForKey) {
    auto menu = std::make_unique<PopupMenu>();
    menu->SetOwnerWindow(owner);
    menu->SetMenuFlag(true);
    menu->BindImageList(std::move(pictures));
    for (const FixedItem& item : kFixedItems) {
        // Looked up at every build: the picture numbers are positions in the working image list,
        // which is the caller's to fill.
        int picture = -1;
        if (!item.pictureKey.empty() && picturePositionForKey) {
            const int position = picturePositionForKey(item.pictureKey);
            // The callback answers a 1-based position, while the menu wants a 0-based number. A
            // position of 3 becomes picture 2, and 0 or less leaves -1, meaning no picture.
            if (position > 0) picture = position - 1;
        }
        // Parent 0 places the item at the top level. Every key in the table is distinct, so
        // IndexForKey finds each item.
        menu->AddMenuItem(item.caption, "", 0, 0, picture, false, true, item.key);
    }
    return menu;
}

void ApplyTrayMenuMode(PopupMenu& menu) {
    // A key the menu lacks gives index 0, which SetItemVisible passes over.
    for (const Visibility& row : kVisibility) menu.SetItemVisible(menu.IndexForKey(row.key), Resolve(row.tray, false));
}

void ApplyEditMenuMode(PopupMenu& menu, bool flag) {
    for (const Visibility& row : kVisibility) menu.SetItemVisible(menu.IndexForKey(row.key), Resolve(row.edit, flag));
}
