// The main window's menu bar, keys and toolbar pictures as the program's resources hold them.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include <commctrl.h>

#include <cstdint>
#include <cstdlib>

#include "editor/main_window_chrome_win32.h"
#include "editor/main_window_resources.h"
#include "win/dib.h"
#include "win/text.h"

using ::testing::ElementsAre;

namespace {

// Reads the caption at a position into a zeroed 128-character buffer, so a failed call gives an
// empty string and a longer caption is cut short.
std::string ItemText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return win::Narrow(text);
}

// Each item of a submenu as "caption" or "-".
std::vector<std::string> Items(HMENU menu) {
    std::vector<std::string> items;
    // Separators have no caption, so they are written as "-" and the expected lists can place them
    // by position.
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
    // The text after the tab is the shortcut shown on the right of the item; the next test checks
    // it against the accelerator table.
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
    // Called with no buffer, CopyAcceleratorTableW returns the number of entries; the second call
    // fills a vector of that size.
    std::vector<ACCEL> table(static_cast<std::size_t>(CopyAcceleratorTableW(keys, nullptr, 0)));
    CopyAcceleratorTableW(keys, table.data(), static_cast<int>(table.size()));

    // Both lists hold "shortcut=command id" strings such as "Ctrl+N=" followed by the New Menu
    // item's id. Sorting them makes the menu order and the table order irrelevant.
    std::vector<std::string> shown, bound;
    for (int top = 0; top < GetMenuItemCount(bar); ++top) {
        HMENU menu = GetSubMenu(bar, top);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const std::string text = ItemText(menu, i);
            const auto tab = text.find('\t');
            // Items without a tab show no shortcut and are skipped; "Save &As Menu" and "&Forums"
            // are two of these.
            if (tab == std::string::npos) continue;
            shown.push_back(text.substr(tab + 1) + "=" + std::to_string(GetMenuItemID(menu, i)));
        }
    }
    for (const ACCEL& key : table) {
        // Only F1 gets a name. A virtual-key code for a letter equals its uppercase character, so
        // key 'N' gives "N".
        std::string name = key.key == VK_F1 ? "F1" : std::string(1, static_cast<char>(key.key));
        if (key.fVirt & FCONTROL) name = "Ctrl+" + name;
        // Without FVIRTKEY the key would be a character code, and the name built above would not
        // match the menu text.
        EXPECT_TRUE(key.fVirt & FVIRTKEY);
        bound.push_back(name + "=" + std::to_string(key.cmd));
    }
    std::sort(shown.begin(), shown.end());
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(shown, bound);
    // File shows 4 shortcuts (N, O, S, Q), Menu Item shows 3 (A, E, R) and Help shows F1, which
    // makes 8.
    EXPECT_EQ(shown.size(), 8u);
    DestroyMenu(bar);
}

TEST(MainWindowResources, TheToolbarHasItsTenPictures) {
    // Relies on the icon ids running consecutively from IDI_TOOL_NEWMENU to IDI_TOOL_PINDOWN.
    for (int id = IDI_TOOL_NEWMENU; id <= IDI_TOOL_PINDOWN; ++id) {
        // Flags of 0 load a private copy of the 16 x 16 image, which must be freed with
        // DestroyIcon.
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        EXPECT_NE(icon, nullptr) << id;
        if (icon) DestroyIcon(icon);
    }
}

namespace {

// A 16 x 16 picture drawn over white, as the screen would show it.
std::vector<std::uint32_t> OnWhite(const std::function<void(HDC)>& draw) {
    std::uint32_t* bits = nullptr;
    // A top-down DIB puts the top-left pixel at bits[0], with 16 pixels per row and 256 in all.
    const win::UniqueBitmap bitmap = win::CreateTopDownDib(16, 16, bits);
    std::vector<std::uint32_t> pixels;
    if (!bits) return pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap.get());
    RECT all{0, 0, 16, 16};
    // The white fill is what transparent parts blend against, so both drawings start from the same
    // background.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    // GDI may batch drawing calls; the flush makes the pixels final before they are read straight
    // from memory.
    GdiFlush();
    pixels.assign(bits, bits + 256);
    // The old bitmap is selected back before the DC is deleted, so the DIB is not still selected
    // when its owner frees it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

}  // namespace

// The toolbar takes its pictures from the icon resources' pixels in one piece: each shows as the
// icon itself draws.
TEST(MainWindowResources, TheToolbarShowsEveryPictureAsItsIconDraws) {
    // The toolbar window class needs ICC_BAR_CLASSES registered.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE module = GetModuleHandleW(nullptr);
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr, module,
                                nullptr);
    ASSERT_NE(host, nullptr);
    {
        // The braces end the toolbar's lifetime before its parent window is destroyed.
        win::MainToolbar toolbar(module, host, 1, {});
        const auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar.Handle(), TB_GETIMAGELIST, 0, 0));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(ImageList_GetImageCount(list), IDI_TOOL_PINDOWN - IDI_TOOL_NEWMENU + 1);
        for (int id = IDI_TOOL_NEWMENU; id <= IDI_TOOL_PINDOWN; ++id) {
            SCOPED_TRACE(id);
            HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
            ASSERT_NE(icon, nullptr);
            const auto expected = OnWhite([&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL); });
            // The image-list index is the icon's offset from IDI_TOOL_NEWMENU.
            const auto shown = OnWhite([&](HDC dc) { ImageList_Draw(list, id - IDI_TOOL_NEWMENU, dc, 0, 0, ILD_NORMAL); });
            DestroyIcon(icon);
            ASSERT_EQ(shown.size(), expected.size());
            int differing = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                // Shifts 0, 8 and 16 cover blue, green and red, and alpha is skipped. A difference
                // of 2 is allowed for blending rounding: 200 against 202 passes, while 200 against
                // 203 counts as a difference.
                for (int shift = 0; shift < 24; shift += 8) {
                    const int a = static_cast<int>((shown[i] >> shift) & 0xFF), b = static_cast<int>((expected[i] >> shift) & 0xFF);
                    if (std::abs(a - b) > 2) ++differing;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
    DestroyWindow(host);
}
