// The main window's menu bar, keys and toolbar pictures as the program's resources hold them.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "editor/main_window_resources.h"
#include "win/text.h"

using ::testing::ElementsAre;

namespace {

std::string ItemText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return win::Narrow(text);
}

// Each item of a submenu as "caption" or "-".
std::vector<std::string> Items(HMENU menu) {
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        items.push_back(state & MF_SEPARATOR ? "-" : ItemText(menu, i));
    }
    return items;
}

}  // namespace

TEST(MainWindowResources, TheMenuBarHoldsItsCaptionsWithTheirShortcuts) {
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
    ASSERT_NE(bar, nullptr);
    EXPECT_THAT(Items(bar), ElementsAre("&File", "&Menu Item", "&Options", "&Help"));
    EXPECT_THAT(Items(GetSubMenu(bar, 0)), ElementsAre("&New Menu\tCtrl+N", "&Open Menu\tCtrl+O", "-",
                                                       "&Save Menu\tCtrl+S", "Save &As Menu", "-", "E&xit\tCtrl+Q"));
    EXPECT_THAT(Items(GetSubMenu(bar, 1)), ElementsAre("&Add Item\tCtrl+A", "&Edit Item\tCtrl+E", "-",
                                                       "Remove Item\tCtrl+R"));
    EXPECT_THAT(Items(GetSubMenu(bar, 2)), ElementsAre("Settings"));
    EXPECT_THAT(Items(GetSubMenu(bar, 3)), ElementsAre("&Forums", "&Contents...\tF1"));
    DestroyMenu(bar);
}

TEST(MainWindowResources, EveryShortcutShownInTheMenuIsAKeyForTheSameCommand) {
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
    HACCEL keys = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_ACCELERATORS));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(keys, nullptr);
    std::vector<ACCEL> table(static_cast<std::size_t>(CopyAcceleratorTableW(keys, nullptr, 0)));
    CopyAcceleratorTableW(keys, table.data(), static_cast<int>(table.size()));

    std::vector<std::string> shown, bound;
    for (int top = 0; top < GetMenuItemCount(bar); ++top) {
        HMENU menu = GetSubMenu(bar, top);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const std::string text = ItemText(menu, i);
            const auto tab = text.find('\t');
            if (tab == std::string::npos) continue;
            shown.push_back(text.substr(tab + 1) + "=" + std::to_string(GetMenuItemID(menu, i)));
        }
    }
    for (const ACCEL& key : table) {
        std::string name = key.key == VK_F1 ? "F1" : std::string(1, static_cast<char>(key.key));
        if (key.fVirt & FCONTROL) name = "Ctrl+" + name;
        EXPECT_TRUE(key.fVirt & FVIRTKEY);
        bound.push_back(name + "=" + std::to_string(key.cmd));
    }
    std::sort(shown.begin(), shown.end());
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(shown, bound);
    EXPECT_EQ(shown.size(), 8u);
    DestroyMenu(bar);
}

TEST(MainWindowResources, TheToolbarHasItsTenPictures) {
    for (int id = IDI_TOOL_NEWMENU; id <= IDI_TOOL_PINDOWN; ++id) {
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        EXPECT_NE(icon, nullptr) << id;
        if (icon) DestroyIcon(icon);
    }
}
