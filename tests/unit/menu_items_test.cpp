/*
 * Tests clsMenuItems, a keyed collection of shared menu entries. AddMenu refuses a key already
 * stored, UpdateMenu replaces or adds and moves the key to the end of the order, RemoveMenu drops
 * a key, and Ids gives keys in stored order. NewMenu hands out an unstored entry whose id is one
 * above the highest stored id, never below 1, and reports an error once that id would pass
 * INT_MAX. CreateMenuItems resets the program-wide collection gMenuItems.
 */
#include <climits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/menu_items.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds an unstored entry under the root M0. With no key given, the key is M followed by the id,
// so Entry(7) is keyed M7.
MenuItemPtr Entry(int32_t id, std::string key = {}) {
    auto e = std::make_shared<clsMenuItem>();
    e->Menu_ID = id;
    e->Menu_Key = key.empty() ? "M" + std::to_string(id) : key;
    e->Parant_Menu = "M0";
    return e;
}

// Adds each id in turn, expecting every key to be new.
void Fill(clsMenuItems& items, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) EXPECT_TRUE(items.AddMenu(Entry(id)));
}

}  // namespace

// NewMenu only prepares an entry: key and parent stay empty and nothing is stored, so the caller
// must set a key and call AddMenu.
TEST(MenuItems, NewEntryHasInitialFieldsAndIsNotStored) {
    clsMenuItems items;
    auto e = items.NewMenu();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Menu_ID, 1);
    EXPECT_EQ(e->Menu_Key, "");
    EXPECT_EQ(e->Parant_Menu, "");
    EXPECT_EQ(e->FileType, 0);
    EXPECT_THAT(items.Ids(), IsEmpty());
    EXPECT_FALSE(items.MenuItem("M1"));
    EXPECT_EQ(items.Error(), "");
}

// Ids to store, keys to remove afterwards, and the id NewMenu must then give.
struct NextIdCase {
    std::vector<int32_t> stored;
    std::vector<std::string> removed;
    int32_t expected;
};

class NextId : public ::testing::TestWithParam<NextIdCase> {};

TEST_P(NextId, IsOneAboveTheHighestStoredId) {
    clsMenuItems items;
    for (int32_t id : GetParam().stored) ASSERT_TRUE(items.AddMenu(Entry(id)));
    for (const auto& key : GetParam().removed) ASSERT_TRUE(items.RemoveMenu(key));
    auto e = items.NewMenu();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Menu_ID, GetParam().expected);
}

// With 1, 5 and 3 stored, the highest is 5 and the next is 6, whatever the order of adding. With
// INT_MAX - 1 stored, the next is INT_MAX, the largest id that can still be formed.
INSTANTIATE_TEST_SUITE_P(Cases, NextId, ::testing::Values(
    NextIdCase{{}, {}, 1},
    NextIdCase{{1, 5, 3}, {}, 6},
    NextIdCase{{1, 5, 3, 6}, {"M6"}, 6},     // the highest id is free again once removed
    NextIdCase{{1, 5, 3}, {"M3"}, 6},        // gaps are not refilled
    NextIdCase{{5, 1}, {"M5", "M1"}, 1},
    NextIdCase{{0, -4, -1}, {}, 1},          // ids of 0 or below never lower it below 1
    NextIdCase{{INT_MAX - 1}, {}, INT_MAX}));

// An id stays counted while any stored entry holds it. Removing M7 leaves X7 with 7, so the next
// id is 8; removing X7 too empties the store, and the next is 1.
TEST(MenuItems, TwoEntriesWithOneIdKeepItTakenUntilBothAreRemoved) {
    clsMenuItems items;
    ASSERT_TRUE(items.AddMenu(Entry(7, "M7")));
    ASSERT_TRUE(items.AddMenu(Entry(7, "X7")));
    items.RemoveMenu("M7");
    EXPECT_EQ(items.NewMenu()->Menu_ID, 8);
    items.RemoveMenu("X7");
    EXPECT_EQ(items.NewMenu()->Menu_ID, 1);
}

// With INT_MAX stored, one above it cannot be formed, so NewMenu gives an empty pointer and Error
// holds this prefix followed by more text.
TEST(MenuItems, NoIdAboveTheLargestIsFormed) {
    clsMenuItems items;
    ASSERT_TRUE(items.AddMenu(Entry(INT_MAX)));
    EXPECT_FALSE(items.NewMenu());
    EXPECT_THAT(items.Error(), ::testing::StartsWith("S370005_100 Error:\r\n"));
    EXPECT_GT(items.Error().size(), std::string("S370005_100 Error:\r\n").size());
}

// A refused add changes nothing: the first entry stays under M1, the order stays, and the refused
// id 9 is not counted, so the next id is 3.
TEST(MenuItems, DuplicateKeyIsRefusedAndLeavesTheStoreAlone) {
    clsMenuItems items;
    auto first = Entry(1);
    first->Caption = "first";
    ASSERT_TRUE(items.AddMenu(first));
    ASSERT_TRUE(items.AddMenu(Entry(2)));
    auto again = Entry(9, "M1");
    again->Caption = "again";
    EXPECT_FALSE(items.AddMenu(again));
    EXPECT_EQ(items.Error(), "S3700: Menu already exists.");
    EXPECT_EQ(items.MenuItem("M1"), first);
    EXPECT_THAT(items.Ids(), ElementsAre("M1", "M2"));
    EXPECT_EQ(items.NewMenu()->Menu_ID, 3);  // the refused entry's id 9 does not count
}

// Updating M1 puts it last (M2, M3, M1), while the key still maps to the same shared entry.
TEST(MenuItems, UpdateMovesTheEntryToTheEnd) {
    clsMenuItems items;
    Fill(items, {1, 2, 3});
    auto first = items.MenuItem("M1");
    EXPECT_TRUE(items.UpdateMenu(first));
    EXPECT_THAT(items.Ids(), ElementsAre("M2", "M3", "M1"));
    EXPECT_EQ(items.MenuItem("M1"), first);
}

TEST(MenuItems, UpdateReplacesTheStoredEntryOrAddsAnUnknownKey) {
    clsMenuItems items;
    Fill(items, {1, 2});
    auto replacement = Entry(1);
    replacement->Caption = "new";
    EXPECT_TRUE(items.UpdateMenu(replacement));
    EXPECT_EQ(items.MenuItem("M1")->Caption, "new");
    EXPECT_TRUE(items.UpdateMenu(Entry(4)));
    EXPECT_THAT(items.Ids(), ElementsAre("M2", "M1", "M4"));
}

// Removing an unknown key answers true and changes nothing. A removed key can be stored again, and
// it then goes at the end of the order.
TEST(MenuItems, RemoveAnswersTrueWhetherOrNotTheKeyWasStored) {
    clsMenuItems items;
    Fill(items, {1, 2, 3});
    EXPECT_TRUE(items.RemoveMenu("M9"));
    EXPECT_THAT(items.Ids(), ElementsAre("M1", "M2", "M3"));
    EXPECT_TRUE(items.RemoveMenu("M2"));
    EXPECT_THAT(items.Ids(), ElementsAre("M1", "M3"));
    EXPECT_FALSE(items.MenuExists("M2"));
    EXPECT_TRUE(items.AddMenu(Entry(2)));  // the key can be stored again
    EXPECT_THAT(items.Ids(), ElementsAre("M1", "M3", "M2"));
}

// Lookups compare keys exactly: a change of case or a trailing space makes a different key.
TEST(MenuItems, KeysCompareExactly) {
    clsMenuItems items;
    Fill(items, {1});
    EXPECT_FALSE(items.MenuItem("m1"));
    EXPECT_FALSE(items.MenuExists("m1"));
    EXPECT_FALSE(items.MenuExists("M1 "));
    EXPECT_TRUE(items.MenuExists("M1"));
}

// Changing a returned entry changes the stored one, and removal drops only the collection's share.
TEST(MenuItems, EntriesAreSharedNotCopied) {
    clsMenuItems items;
    Fill(items, {1});
    items.MenuItem("M1")->Caption = "changed in place";
    EXPECT_EQ(items.MenuItem("M1")->Caption, "changed in place");

    std::weak_ptr<clsMenuItem> watch = items.MenuItem("M1");
    auto held = watch.lock();
    items.RemoveMenu("M1");
    EXPECT_FALSE(watch.expired());  // a holder outside the collection keeps it alive
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(MenuItems, CreateMenuItemsReplacesTheProgramCollection) {
    CreateMenuItems();
    ASSERT_TRUE(gMenuItems->AddMenu(Entry(1)));
    std::weak_ptr<clsMenuItems> old = gMenuItems;
    CreateMenuItems();
    EXPECT_TRUE(old.expired());
    EXPECT_THAT(gMenuItems->Ids(), IsEmpty());
}

// Each round takes the next id from NewMenu, keys the entry from it and stores it, so ids run from
// 1 to 20000 in order and lookups by key still find the right entry.
TEST(MenuItems, ManyEntriesKeepTheirOrderAndLookups) {
    clsMenuItems items;
    for (int i = 0; i < 20000; ++i) {
        auto e = items.NewMenu();
        e->Menu_Key = "M" + std::to_string(e->Menu_ID);
        ASSERT_TRUE(items.AddMenu(e));
    }
    EXPECT_EQ(items.Count(), 20000u);
    EXPECT_EQ(items.Ids().front(), "M1");
    EXPECT_EQ(items.Ids().back(), "M20000");
    EXPECT_EQ(items.MenuItem("M12345")->Menu_ID, 12345);
}
