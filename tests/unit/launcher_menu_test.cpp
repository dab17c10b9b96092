/*
 * Checks the popup menu that BuildLauncherMenu makes: its sixteen fixed top-level items with their
 * keys, captions and pictures, and how ApplyTrayMenuMode and ApplyEditMenuMode hide or show them.
 * Entries added with AddEntryItem go after a separator keyed kEntrySeparatorKey, which first
 * appears with the first entry, and an entry whose parent is an existing entry goes into that
 * entry's submenu. Each test builds a menu with Build, may apply a mode or add entries, and then
 * reads it back with AllCaptions or the helpers VisibleCaptions and Keys. Menu indexes start at 1,
 * and 0 stands for the top level as a parent.
 */
#include <map>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tray/launcher_menu.h"
#include "unit/popup_menu_helpers.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// One expected top-level item, where picture is the index expected under the FixedImagePosition
// lookup and -1 means no picture.
struct FixedRow {
    std::string caption;
    std::string key;
    int picture;  // with the fixed images at the start of the image list
};

// Listed in menu order: element i is expected at menu index i + 1. Separators all have the caption
// "-" and are told apart only by their keys, sep1 to sep5.
const std::vector<FixedRow> kFixedRows = {
    {"Add Item", "additem", 4},  {"-", "sep1", -1},        {"Edit Item", "edititem", 5}, {"Remove Item", "removeitem", 6},
    {"-", "sep2", -1},           {"New Menu", "new", 1},   {"Open Menu", "open", 2},     {"-", "sep3", -1},
    {"Save Menu", "save", 3},    {"Save As Menu", "saveas", -1}, {"-", "sep4", -1},   {"Show", "show", -1},
    {"Settings", "settings", 7}, {"-", "sep5", -1},        {"&Close Menu", "closemenu", -1}, {"E&xit", "exit", -1},
};

// Every menu built here is owned by window 0x5150 and takes its pictures through
// FixedImagePosition. The picture set is optional and defaults to none.
std::unique_ptr<PopupMenu> Build(std::shared_ptr<MenuPictures> pictures = nullptr) {
    return BuildLauncherMenu(0x5150, std::move(pictures), FixedImagePosition);
}

// Captions of every top-level child in order, hidden or not. Comparing this with VisibleCaptions
// shows which items a mode has hidden.
std::vector<std::string> AllCaptions(const PopupMenu& menu) {
    std::vector<std::string> captions;
    for (int index : menu.Children(0)) captions.push_back(menu.Item(index)->caption);
    return captions;
}

// The two forms an empty menu takes. The tray form keeps only Show, sep5, Close Menu and Exit. The
// edit form with its flag false keeps the three item commands, sep5 and Close Menu.
const std::vector<std::string> kTrayForm = {"Show", "-", "&Close Menu", "E&xit"};
const std::vector<std::string> kEditForm = {"Add Item", "Edit Item", "Remove Item", "-", "&Close Menu"};

}  // namespace

// Walks indexes 1 to 16 against kFixedRows. A fresh item sits at the top level, unticked, enabled
// and visible, with empty help text and zero item data. The menu hands back the same shared
// pictures pointer it was given.
TEST(LauncherMenu, HoldsTheSixteenFixedItemsInOrderAtTheTopLevel) {
    auto pictures = std::make_shared<RecordingPictures>();
    const auto menu = Build(pictures);
    ASSERT_EQ(menu->Count(), 16);
    for (int index = 1; index <= 16; ++index) {
        const FixedRow& row = kFixedRows[static_cast<std::size_t>(index - 1)];
        const PopupMenuItem* item = menu->Item(index);
        SCOPED_TRACE(row.key);
        EXPECT_EQ(item->caption, row.caption);
        EXPECT_EQ(item->key, row.key);
        EXPECT_EQ(menu->IndexForKey(row.key), index);
        EXPECT_EQ(item->picture, row.picture);
        EXPECT_EQ(item->parent, 0);
        EXPECT_EQ(item->helpText, "");
        EXPECT_EQ(item->itemData, 0);
        EXPECT_FALSE(item->ticked);
        EXPECT_TRUE(item->enabled);
        EXPECT_TRUE(item->visible);
    }
    EXPECT_EQ(menu->OwnerWindow(), 0x5150u);
    EXPECT_TRUE(menu->MenuFlag());
    EXPECT_EQ(menu->Pictures(), pictures);
    EXPECT_EQ(menu->IndexForKey(kEntrySeparatorKey), 0);  // no entries, no entries' separator
}

// The lookup records every key it is asked for and returns a 1-based image position, or 0 for an
// unknown key. An item's picture is that position minus one, so "save" at 9 gives 8 and an unknown
// key gives -1. Items need not share their picture's key: "additem" is drawn from "newmenu" (12
// gives 11) and "settings" from "tools".
TEST(LauncherMenu, PicturesAreLookedUpByKeyAtEveryBuild) {
    std::map<std::string, int, std::less<>> positions = {{"tools", 1}, {"save", 9}, {"newmenu", 12}};
    std::vector<std::string> asked;
    const auto lookup = [&](std::string_view key) {
        asked.emplace_back(key);
        const auto found = positions.find(key);
        return found == positions.end() ? 0 : found->second;
    };

    auto menu = BuildLauncherMenu(0, nullptr, lookup);
    EXPECT_EQ(menu->Item(menu->IndexForKey("settings"))->picture, 0);  // position 1 is picture 0
    EXPECT_EQ(menu->Item(menu->IndexForKey("save"))->picture, 8);
    EXPECT_EQ(menu->Item(menu->IndexForKey("additem"))->picture, 11);
    EXPECT_EQ(menu->Item(menu->IndexForKey("open"))->picture, -1);  // no such image: no picture
    // Seven lookups per build, in this fixed order, including "editmenu" and "removemenu", which
    // are absent from the map.
    EXPECT_THAT(asked, ElementsAre("newmenu", "editmenu", "removemenu", "new", "open", "save", "tools"));

    // Positions are asked for again at the next build, so a changed map shows at once: "open" at 3
    // gives picture 2.
    positions["open"] = 3;
    menu = BuildLauncherMenu(0, nullptr, lookup);
    EXPECT_EQ(menu->Item(menu->IndexForKey("open"))->picture, 2);

    menu = BuildLauncherMenu(0, nullptr, nullptr);  // no image list at all
    for (int index = 1; index <= menu->Count(); ++index) EXPECT_EQ(menu->Item(index)->picture, -1);
}

// Reassigning the unique_ptr drops the old menu, so its Lifetime token expires. The new menu has
// only the sixteen fixed items, all visible, whatever mode and entries the old one had.
TEST(LauncherMenu, EachBuildIsANewFullyVisibleMenu) {
    auto menu = Build();
    ApplyTrayMenuMode(*menu);
    AddEntryItem(*menu, "M1", "Docs", "M0");
    const std::weak_ptr<const void> old = menu->Lifetime();

    menu = Build();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(menu->Count(), 16);
    EXPECT_EQ(VisibleCaptions(*menu), AllCaptions(*menu));
}

TEST(LauncherMenu, AnEmptyMenuPopsUpInEitherForm) {
    auto menu = Build();
    ApplyTrayMenuMode(*menu);
    EXPECT_THAT(VisibleCaptions(*menu), ElementsAreArray(kTrayForm));
    // With false, the New, Open, Save and Save As commands stay hidden; the next test sets the
    // flag to true.
    ApplyEditMenuMode(*menu, false);
    EXPECT_THAT(VisibleCaptions(*menu), ElementsAreArray(kEditForm));
    ApplyTrayMenuMode(*menu);  // each form sets every item it governs, whatever was shown before
    EXPECT_THAT(VisibleCaptions(*menu), ElementsAreArray(kTrayForm));
}

// With the flag true the edit form also shows New Menu, Open Menu, Save Menu and Save As Menu,
// together with sep3 and sep4. sep1, sep2, Show, Settings and Exit stay hidden.
TEST(LauncherMenu, TheEditFormShowsTheDocumentCommandsWhenTheFlagSaysSo) {
    auto menu = Build();
    ApplyEditMenuMode(*menu, true);
    EXPECT_THAT(VisibleCaptions(*menu), ElementsAre("Add Item", "Edit Item", "Remove Item", "New Menu", "Open Menu", "-",
                                                    "Save Menu", "Save As Menu", "-", "-", "&Close Menu"));
}

// Five entries: M1, M3 and M5 at the top level, and M2 and M4 in M1's submenu. M5 names parent
// M99, which has no item, and so it falls back to the top level. Top-level entries keep their
// insertion order after M0SEP.
TEST(LauncherMenu, EntriesFollowTheirSeparatorAndKeepTheirPlaceInBothForms) {
    auto menu = Build();
    AddEntryItem(*menu, "M1", "Tools", "M0", 8);
    AddEntryItem(*menu, "M2", "Editor", "M1", 9);
    AddEntryItem(*menu, "M3", "Web", "M0");
    AddEntryItem(*menu, "M4", "Shell", "M1");
    AddEntryItem(*menu, "M5", "Orphan", "M99");  // a parent without an item: the top level

    EXPECT_THAT(AllCaptions(*menu), ElementsAre("Add Item", "-", "Edit Item", "Remove Item", "-", "New Menu", "Open Menu",
                                                "-", "Save Menu", "Save As Menu", "-", "Show", "Settings", "-",
                                                "&Close Menu", "E&xit", "-", "Tools", "Web", "Orphan"));
    EXPECT_THAT(Keys(*menu), ElementsAre("additem", "sep1", "edititem", "removeitem", "sep2", "new", "open", "sep3", "save",
                                         "saveas", "sep4", "show", "settings", "sep5", "closemenu", "exit", "M0SEP", "M1",
                                         "M3", "M5"));
    // The separator is item 17, directly after Exit.
    EXPECT_EQ(menu->IndexForKey(kEntrySeparatorKey), 17);
    EXPECT_THAT(Keys(*menu, menu->IndexForKey("M1")), ElementsAre("M2", "M4"));  // the child only in its submenu
    // A picture passed to AddEntryItem is stored as given, both for a top-level entry and for a
    // submenu child.
    EXPECT_EQ(menu->Item(menu->IndexForKey("M1"))->picture, 8);
    EXPECT_EQ(menu->Item(menu->IndexForKey("M2"))->picture, 9);

    // Neither mode hides entries or their separator, and a submenu's contents are the same in both
    // forms.
    ApplyTrayMenuMode(*menu);
    EXPECT_THAT(VisibleCaptions(*menu), ElementsAre("Show", "-", "&Close Menu", "E&xit", "-", "Tools", "Web", "Orphan"));
    EXPECT_THAT(VisibleCaptions(*menu, menu->IndexForKey("M1")), ElementsAre("Editor", "Shell"));
    ApplyEditMenuMode(*menu, false);
    EXPECT_THAT(VisibleCaptions(*menu), ElementsAre("Add Item", "Edit Item", "Remove Item", "-", "&Close Menu", "-",
                                                    "Tools", "Web", "Orphan"));
    EXPECT_THAT(VisibleCaptions(*menu, menu->IndexForKey("M1")), ElementsAre("Editor", "Shell"));
}

// The separator comes only with the first entry. One entry brings the count to 18 (16 fixed items,
// M0SEP and M1), and a second entry adds just its own item.
TEST(LauncherMenu, TheFirstEntryAddedToAnEmptyMenuBringsTheSeparator) {
    auto menu = Build();
    AddEntryItem(*menu, "M1", "Docs", "M0");
    ASSERT_EQ(menu->Count(), 18);
    EXPECT_EQ(menu->KeyForIndex(16), "exit");
    EXPECT_EQ(menu->KeyForIndex(17), "M0SEP");
    EXPECT_EQ(menu->Item(17)->caption, "-");
    EXPECT_EQ(menu->KeyForIndex(18), "M1");
    AddEntryItem(*menu, "M2", "More", "M0");
    EXPECT_THAT(Keys(*menu), ElementsAre("additem", "sep1", "edititem", "removeitem", "sep2", "new", "open", "sep3", "save",
                                         "saveas", "sep4", "show", "settings", "sep5", "closemenu", "exit", "M0SEP", "M1",
                                         "M2"));
}
