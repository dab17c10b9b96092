#include <functional>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tray/popup_menu.h"
#include "unit/popup_menu_helpers.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(PopupMenu, ItemsAreNumberedFromOneInAddingOrderAndKeepWhatTheyWereGiven) {
    PopupMenu menu;
    EXPECT_EQ(menu.AddMenuItem("&Open", "opens", 7, 0, 3, true, false, "open"), 1);
    EXPECT_EQ(menu.AddMenuItem("-", "", 0, 0, -1, false, true, "sep"), 2);
    EXPECT_EQ(menu.AddMenuItem("Web", "", 0, 0, -5, false, true, "M4"), 3);
    EXPECT_EQ(menu.Count(), 3);

    const PopupMenuItem* open = menu.Item(1);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->index, 1);
    EXPECT_EQ(open->parent, 0);
    EXPECT_EQ(open->caption, "&Open");
    EXPECT_EQ(open->helpText, "opens");
    EXPECT_EQ(open->itemData, 7);
    EXPECT_EQ(open->picture, 3);
    EXPECT_TRUE(open->ticked);
    EXPECT_FALSE(open->enabled);
    EXPECT_TRUE(open->visible);
    EXPECT_EQ(open->key, "open");
    EXPECT_EQ(menu.Item(3)->picture, -1);  // every negative number means no picture

    EXPECT_EQ(menu.Item(0), nullptr);
    EXPECT_EQ(menu.Item(4), nullptr);
    EXPECT_EQ(menu.Item(-1), nullptr);
    EXPECT_THAT(menu.Children(0), ElementsAre(1, 2, 3));
}

TEST(PopupMenu, ChildrenStandOnlyInTheirParentsSubmenuInAddingOrder) {
    PopupMenu menu;
    const int tools = menu.AddMenuItem("Tools", "", 0, 0, -1, false, true, "M1");
    const int web = menu.AddMenuItem("Web", "", 0, 0, -1, false, true, "M2");
    const int editor = menu.AddMenuItem("Editor", "", 0, tools, -1, false, true, "M3");
    const int news = menu.AddMenuItem("News", "", 0, web, -1, false, true, "M4");
    const int shell = menu.AddMenuItem("Shell", "", 0, tools, -1, false, true, "M5");
    const int deep = menu.AddMenuItem("Deep", "", 0, shell, -1, false, true, "M6");

    EXPECT_THAT(menu.Children(0), ElementsAre(tools, web));
    EXPECT_THAT(menu.Children(tools), ElementsAre(editor, shell));
    EXPECT_THAT(menu.Children(web), ElementsAre(news));
    EXPECT_THAT(menu.Children(shell), ElementsAre(deep));
    EXPECT_THAT(menu.Children(deep), IsEmpty());
    EXPECT_THAT(menu.Children(99), IsEmpty());
    EXPECT_EQ(menu.Item(deep)->parent, shell);
    EXPECT_EQ(menu.Item(editor)->parent, tools);
}

TEST(PopupMenu, AParentIndexThatNamesNoItemMeansTheTopLevel) {
    for (int parent : {0, -1, 2, 50}) {  // 2 would be the new item itself
        PopupMenu menu;
        menu.AddMenuItem("First", "", 0, 0, -1, false, true, "a");
        const int index = menu.AddMenuItem("Orphan", "", 0, parent, -1, false, true, "b");
        EXPECT_EQ(menu.Item(index)->parent, 0) << parent;
        EXPECT_THAT(menu.Children(0), ElementsAre(1, 2)) << parent;
    }
}

TEST(PopupMenu, KeysFindTheirItemsAndAnUnknownKeyGivesTheTopLevel) {
    PopupMenu menu;
    menu.AddMenuItem("Show", "", 0, 0, -1, false, true, "show");
    menu.AddMenuItem("Docs", "", 0, 0, -1, false, true, "M7");
    menu.AddMenuItem("No key", "", 0, 0, -1, false, true, "");

    EXPECT_EQ(menu.IndexForKey("show"), 1);
    EXPECT_EQ(menu.IndexForKey("M7"), 2);
    EXPECT_EQ(menu.KeyForIndex(2), "M7");
    EXPECT_EQ(menu.KeyForIndex(3), "");
    EXPECT_EQ(menu.KeyForIndex(0), "");
    EXPECT_EQ(menu.KeyForIndex(9), "");
    for (std::string_view unknown : {"M0", "m7", "Show", "", "M70"}) EXPECT_EQ(menu.IndexForKey(unknown), 0) << unknown;

    // What that means for the editor: a child of the root, whose key "M0" is no item, is top level.
    const int entry = menu.AddMenuItem("Entry", "", 0, menu.IndexForKey("M0"), -1, false, true, "M8");
    EXPECT_EQ(menu.Item(entry)->parent, 0);
}

TEST(PopupMenu, ARepeatedKeyAddsItsItemButKeepsNamingTheFirst) {
    PopupMenu menu;
    const int first = menu.AddMenuItem("First", "", 0, 0, -1, false, true, "M3");
    const int second = menu.AddMenuItem("Second", "", 0, 0, -1, false, true, "M3");
    EXPECT_EQ(second, 2);
    EXPECT_EQ(menu.IndexForKey("M3"), first);
    EXPECT_EQ(menu.KeyForIndex(second), "M3");
    EXPECT_THAT(VisibleCaptions(menu), ElementsAre("First", "Second"));
}

// Entry items have a key table of their own: an entry keyed like a command item neither finds
// that item nor is found in its place.
TEST(PopupMenu, EntryItemsAreFoundAmongEntriesOnly) {
    PopupMenu menu;
    const int exit = menu.AddMenuItem("E&xit", "", 0, 0, -1, false, true, "exit");
    const int separator = menu.AddMenuItem("-", "", 0, 0, -1, false, true, "M0SEP");
    EXPECT_EQ(menu.IndexForEntryKey("exit"), 0);
    EXPECT_EQ(menu.IndexForEntryKey("M0SEP"), 0);

    const int entry = menu.AddEntryItem("Odd", menu.IndexForEntryKey("exit"), 3, "exit");
    const int child = menu.AddEntryItem("Child", menu.IndexForEntryKey("exit"), -1, "M2");
    const int keyless = menu.AddEntryItem("No key", 0, -1, "");
    EXPECT_EQ(menu.Item(entry)->parent, 0);
    EXPECT_EQ(menu.Item(entry)->picture, 3);
    EXPECT_EQ(menu.Item(child)->parent, entry);
    EXPECT_THAT(menu.Children(exit), IsEmpty());
    EXPECT_EQ(menu.IndexForKey("exit"), exit);  // the command keeps its key
    EXPECT_EQ(menu.IndexForEntryKey("exit"), entry);
    EXPECT_EQ(menu.IndexForEntryKey(""), 0);
    EXPECT_EQ(menu.IndexForKey("M2"), child);  // an entry no fixed item shadows is found either way

    for (int index : {exit, separator, 0, 99}) EXPECT_FALSE(menu.IsEntryItem(index)) << index;
    for (int index : {entry, child, keyless}) EXPECT_TRUE(menu.IsEntryItem(index)) << index;
}

TEST(PopupMenu, SettersChangeTheirItemAndPassOverIndexesThatNameNone) {
    PopupMenu menu;
    const int a = menu.AddMenuItem("A", "", 0, 0, -1, false, true, "a");
    const int b = menu.AddMenuItem("B", "", 0, 0, 2, false, true, "b");

    menu.SetItemIcon(a, 5);
    menu.SetItemIcon(b, -1);
    menu.SetItemCaption(a, "Ä &new");
    menu.SetItemVisible(b, false);
    EXPECT_EQ(menu.Item(a)->picture, 5);
    EXPECT_EQ(menu.Item(b)->picture, -1);
    EXPECT_EQ(menu.Item(a)->caption, "Ä &new");
    EXPECT_FALSE(menu.Item(b)->visible);
    EXPECT_THAT(VisibleCaptions(menu), ElementsAre("Ä &new"));

    // IndexForKey of a key the menu lacks answers 0, and the editor passes that straight on.
    for (int none : {0, -3, 3}) {
        menu.SetItemIcon(none, 4);
        menu.SetItemCaption(none, "x");
        menu.SetItemVisible(none, false);
    }
    EXPECT_EQ(menu.Count(), 2);
    EXPECT_TRUE(menu.Item(a)->visible);
    EXPECT_EQ(menu.Item(a)->picture, 5);

    menu.SetItemVisible(b, true);  // visibility lasts until changed back
    EXPECT_THAT(VisibleCaptions(menu), ElementsAre("Ä &new", "B"));
}

// A presenter keeps what it made for the menu while Version stays: every change to what a popup
// shows must move it, and the tray's per-popup settings that change nothing must not.
TEST(PopupMenu, VersionMovesWithEveryChangeAPopupShowsAndOnlyThen) {
    PopupMenu menu;
    const int a = menu.AddMenuItem("A", "", 0, 0, -1, false, true, "a");
    const int b = menu.AddEntryItem("B", a, 3, "b");
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"item added", [&] { menu.AddMenuItem("C", "", 0, 0, -1, false, true, "c"); }, true},
        {"entry added", [&] { menu.AddEntryItem("D", b, -1, "d"); }, true},
        {"caption", [&] { menu.SetItemCaption(a, "A2"); }, true},
        {"same caption", [&] { menu.SetItemCaption(a, "A2"); }, false},
        {"hidden", [&] { menu.SetItemVisible(b, false); }, true},
        {"hidden again", [&] { menu.SetItemVisible(b, false); }, false},
        {"shown", [&] { menu.SetItemVisible(b, true); }, true},
        // The image list may hold another image at the same number since.
        {"same picture", [&] { menu.SetItemIcon(b, 3); }, true},
        {"image list", [&] { menu.BindImageList(std::make_shared<RecordingPictures>()); }, true},
        {"index naming none", [&] {
             menu.SetItemIcon(0, 1);
             menu.SetItemCaption(99, "x");
             menu.SetItemVisible(-1, false);
         }, false},
        {"flag", [&] { menu.SetMenuFlag(true); }, false},
    };
    for (const Case& c : cases) {
        const auto before = menu.Version();
        c.act();
        EXPECT_EQ(menu.Version() != before, c.changes) << c.what;
    }

    // What a presenter keeps goes with the menu.
    struct Kept : MenuPresentation {};
    auto owned = std::make_unique<PopupMenu>();
    auto kept = std::make_shared<Kept>();
    const std::weak_ptr<Kept> watch = kept;
    owned->KeepPresentation(std::move(kept));
    EXPECT_FALSE(watch.expired());
    owned.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(PopupMenu, KeepsOwnerFlagAndPictures) {
    PopupMenu menu;
    auto pictures = std::make_shared<RecordingPictures>();
    menu.SetOwnerWindow(0x1234);
    menu.SetMenuFlag(true);
    menu.BindImageList(pictures);
    EXPECT_EQ(menu.OwnerWindow(), 0x1234u);
    EXPECT_TRUE(menu.MenuFlag());
    EXPECT_EQ(menu.Pictures(), pictures);
    EXPECT_THAT(pictures->asked, IsEmpty());  // binding resolves nothing
}

TEST(PopupMenu, ClickReachesTheHandlerWithTheIndex) {
    PopupMenu menu;
    menu.RaiseClick(1);  // no handler: nothing happens

    std::vector<int> clicked;
    menu.OnClick([&](int index) { clicked.push_back(index); });
    menu.RaiseClick(3);
    menu.RaiseClick(1);
    EXPECT_THAT(clicked, ElementsAre(3, 1));
}

TEST(PopupMenu, AClickHandlerMayReleaseTheMenuThatRaisedIt) {
    // The dispatcher rebuilds the launcher menu on some commands, releasing the object whose Click
    // it is handling; the sanitizers see any use of the released menu or handler.
    auto menu = std::make_unique<PopupMenu>();
    menu->AddMenuItem("New Menu", "", 0, 0, -1, false, true, "new");
    const std::weak_ptr<const void> lifetime = menu->Lifetime();
    std::string seen;
    int calls = 0;
    menu->OnClick([&, capturedText = std::string(64, 'x')](int index) {
        seen = menu->KeyForIndex(index) + capturedText.substr(0, 1);
        menu = std::make_unique<PopupMenu>();  // the old menu and this very handler object go
        ++calls;
    });
    menu->RaiseClick(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "newx");
    EXPECT_TRUE(lifetime.expired());
    EXPECT_FALSE(menu->Lifetime().expired());
    EXPECT_EQ(menu->Count(), 0);
}

TEST(PopupMenu, TwipsBecomePixelsAtFifteenPerPixelWithHalvesToEven) {
    struct Case {
        double twips;
        int pixels;
    };
    for (const Case c : {Case{0, 0}, Case{15, 1}, Case{1440, 96}, Case{7, 0}, Case{8, 1}, Case{22, 1}, Case{23, 2},
                         Case{7.5, 0}, Case{22.5, 2}, Case{37.5, 2}, Case{52.5, 4}, Case{-8, -1}, Case{-22.5, -2}})
        EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
}

TEST(PopupMenu, ManyNestedItemsKeepTheirKeysAndParents) {
    // A launcher menu of tens of thousands of entries is built with one lookup per entry.
    constexpr int kCount = 20000;
    PopupMenu menu;
    for (int i = 1; i <= kCount; ++i) {
        const std::string parentKey = "M" + std::to_string(i % 3 == 0 ? i - 1 : (i % 3 == 1 ? 0 : i / 2));
        menu.AddMenuItem("Entry " + std::to_string(i), "", 0, menu.IndexForKey(parentKey), -1, false, true,
                         "M" + std::to_string(i));
    }
    ASSERT_EQ(menu.Count(), kCount);
    for (int i = 1; i <= kCount; ++i) {
        ASSERT_EQ(menu.IndexForKey("M" + std::to_string(i)), i);
        const int expectedParent = i % 3 == 0 ? i - 1 : (i % 3 == 1 ? 0 : i / 2);
        ASSERT_EQ(menu.Item(i)->parent, expectedParent) << i;
    }
}
