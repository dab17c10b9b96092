#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tray/launcher_menu.h"
#include "tray/popup_menu.h"
#include "win/dib.h"
#include "tray/popup_menu_win32.h"
#include "unit/popup_menu_helpers.h"
#include "win/text.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One item of a real menu, as GetMenuItemInfoW tells it.
struct ShownItem {
    std::string caption;  // "-" for a separator
    bool separator = false;
    HMENU submenu = nullptr;
    HBITMAP bitmap = nullptr;
    UINT command = 0;
    int index = 0;  // the model item it was made from
    UINT state = 0;
};

std::vector<ShownItem> ReadMenu(HMENU menu) {
    std::vector<ShownItem> items;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_BITMAP | MIIM_ID | MIIM_DATA | MIIM_STATE;
        EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
        std::wstring text(info.cch + 1, L'\0');
        info.dwTypeData = text.data();
        info.cch += 1;
        EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
        text.resize(wcslen(text.c_str()));

        ShownItem item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.caption = item.separator ? "-" : win::Narrow(text);
        item.submenu = info.hSubMenu;
        item.bitmap = info.hbmpItem;
        item.command = info.wID;
        item.index = static_cast<int>(info.dwItemData);
        item.state = info.fState;
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> Captions(HMENU menu) {
    std::vector<std::string> captions;
    for (const ShownItem& item : ReadMenu(menu)) captions.push_back(item.caption);
    return captions;
}

const ShownItem* Find(const std::vector<ShownItem>& items, std::string_view caption) {
    for (const ShownItem& item : items)
        if (item.caption == caption) return &item;
    return nullptr;
}

DWORD MenuStyle(HMENU menu) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE;
    EXPECT_TRUE(GetMenuInfo(menu, &info));
    return info.dwStyle;
}

// What a picture bitmap holds: its form and its first pixel.
struct BitmapFacts {
    int width = 0, height = 0, bitsPerPixel = 0;
    uint32_t firstPixel = 0;
};

BitmapFacts Facts(HBITMAP bitmap) {
    DIBSECTION section{};
    BitmapFacts facts;
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section) return facts;
    facts.width = section.dsBm.bmWidth;
    facts.height = section.dsBm.bmHeight;
    facts.bitsPerPixel = section.dsBm.bmBitsPixel;
    if (section.dsBm.bmBits) facts.firstPixel = *static_cast<const uint32_t*>(section.dsBm.bmBits);
    return facts;
}

// The launcher menu of a small document: "Tools" holds "Editor" (which holds "Deep") and
// "Shell"; "Web" and "Plain" stand alone. Pictures follow the fixed ones; "Web" has none.
struct SampleMenu {
    std::shared_ptr<RecordingPictures> pictures = std::make_shared<RecordingPictures>();
    std::unique_ptr<PopupMenu> menu = BuildLauncherMenu(0, pictures, FixedImagePosition);

    SampleMenu() {
        AddEntryItem(*menu, "M1", "&Tools", "M0", 8);
        AddEntryItem(*menu, "M2", "Editor", "M1", 9);
        AddEntryItem(*menu, "M3", "Web", "M0");
        AddEntryItem(*menu, "M4", "Shell ünïcode", "M1", 10);
        AddEntryItem(*menu, "M5", "Deep", "M2", 11);
        AddEntryItem(*menu, "M6", "Plain", "M0", 12);
    }
};

}  // namespace

TEST(Win32Popup, TheTrayFormShowsItsItemsSeparatorsAndSubmenus) {
    SampleMenu sample;
    ApplyTrayMenuMode(*sample.menu);
    Win32Popup popup(*sample.menu, MenuPictureStyle::Bitmaps);
    ASSERT_TRUE(popup.Handle());

    const auto top = ReadMenu(popup.Handle());
    EXPECT_THAT(Captions(popup.Handle()), ElementsAre("Show", "-", "&Close Menu", "E&xit", "-", "&Tools", "Web", "Plain"));
    EXPECT_TRUE(top[1].separator);
    EXPECT_TRUE(top[4].separator);
    EXPECT_EQ(top[4].index, sample.menu->IndexForKey("M0SEP"));

    const ShownItem* tools = Find(top, "&Tools");
    ASSERT_TRUE(tools && tools->submenu);
    // A submenu is filled when the system is about to open it, and once only.
    EXPECT_EQ(GetMenuItemCount(tools->submenu), 0);
    popup.Open(tools->submenu);
    popup.Open(tools->submenu);
    EXPECT_THAT(Captions(tools->submenu), ElementsAre("Editor", "Shell ünïcode"));
    const auto inTools = ReadMenu(tools->submenu);
    const ShownItem* editor = Find(inTools, "Editor");
    ASSERT_TRUE(editor && editor->submenu);
    EXPECT_EQ(GetMenuItemCount(editor->submenu), 0);
    popup.Open(editor->submenu);
    EXPECT_THAT(Captions(editor->submenu), ElementsAre("Deep"));
    EXPECT_EQ(Find(top, "Web")->submenu, nullptr);

    // Every menu measures captions whole beside pictures, whichever way they are shown.
    for (HMENU menu : {popup.Handle(), tools->submenu, editor->submenu}) EXPECT_NE(MenuStyle(menu) & MNS_CHECKORBMP, 0u);
    Win32Popup drawn(*sample.menu, MenuPictureStyle::Drawn);
    EXPECT_THAT(Captions(drawn.Handle()), ElementsAre("Show", "-", "&Close Menu", "E&xit", "-", "&Tools", "Web", "Plain"));
    const HMENU drawnTools = Find(ReadMenu(drawn.Handle()), "&Tools")->submenu;
    drawn.Open(drawnTools);
    for (HMENU menu : {drawn.Handle(), drawnTools}) EXPECT_NE(MenuStyle(menu) & MNS_NOCHECK, 0u);
}

TEST(Win32Popup, TheEditFormShowsItsItems) {
    SampleMenu sample;
    ApplyEditMenuMode(*sample.menu, false);
    Win32Popup popup(*sample.menu);
    EXPECT_THAT(Captions(popup.Handle()), ElementsAre("Add Item", "Edit Item", "Remove Item", "-", "&Close Menu", "-",
                                                      "&Tools", "Web", "Plain"));

    auto empty = BuildLauncherMenu(0, nullptr, FixedImagePosition);
    ApplyEditMenuMode(*empty, false);
    EXPECT_THAT(Captions(Win32Popup(*empty).Handle()),
                ElementsAre("Add Item", "Edit Item", "Remove Item", "-", "&Close Menu"));
    ApplyTrayMenuMode(*empty);
    EXPECT_THAT(Captions(Win32Popup(*empty).Handle()), ElementsAre("Show", "-", "&Close Menu", "E&xit"));
}

TEST(Win32Popup, EveryChoosableItemCarriesACommandThatLeadsBackToItsIndex) {
    SampleMenu sample;
    sample.menu->SetItemVisible(sample.menu->IndexForKey("save"), false);
    Win32Popup popup(*sample.menu);

    std::vector<HMENU> menus{popup.Handle()};
    std::vector<int> reached;
    while (!menus.empty()) {
        const HMENU menu = menus.back();
        menus.pop_back();
        for (const ShownItem& item : ReadMenu(menu)) {
            ASSERT_NE(item.index, 0) << item.caption;
            EXPECT_EQ(item.caption, item.separator ? "-" : sample.menu->Item(item.index)->caption);
            if (item.submenu) {
                popup.Open(item.submenu);
                menus.push_back(item.submenu);
            } else if (!item.separator) {
                EXPECT_EQ(popup.IndexForCommand(item.command), item.index) << item.caption;
                reached.push_back(item.index);
            }
        }
    }
    // Every visible item that opens no submenu can be chosen, in the top menu and in submenus.
    std::vector<int> expected;
    for (int index = 1; index <= sample.menu->Count(); ++index) {
        const PopupMenuItem* item = sample.menu->Item(index);
        if (item->visible && item->caption != "-" && item->children.empty()) expected.push_back(index);
    }
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(popup.IndexForCommand(0), 0);
    EXPECT_EQ(popup.IndexForCommand(10000), 0);
}

TEST(Win32Popup, ItemStatesAndTheEdgesOfSubmenus) {
    PopupMenu menu;
    const int folder = menu.AddMenuItem("Folder", "", 0, 0, -1, false, true, "M1");
    const int hiddenChild = menu.AddMenuItem("Hidden", "", 0, folder, -1, false, true, "M2");
    const int dash = menu.AddMenuItem("-", "", 0, 0, -1, false, true, "M3");
    menu.AddMenuItem("Under the dash", "", 0, dash, -1, false, true, "M4");
    menu.AddMenuItem("Grey", "", 0, 0, -1, false, false, "M5");
    menu.AddMenuItem("Ticked", "", 0, 0, -1, true, true, "M6");
    const int untitled = menu.AddMenuItem("", "", 0, 0, -1, false, true, "M7");
    menu.SetItemVisible(hiddenChild, false);

    for (MenuPictureStyle style : {MenuPictureStyle::Bitmaps, MenuPictureStyle::Drawn}) {
    Win32Popup popup(menu, style);
    const auto top = ReadMenu(popup.Handle());
    ASSERT_EQ(top.size(), 5u);
    // A submenu whose items are all hidden is a plain item that can be chosen.
    EXPECT_EQ(top[0].caption, "Folder");
    EXPECT_EQ(top[0].submenu, nullptr);
    EXPECT_EQ(popup.IndexForCommand(top[0].command), folder);
    // An item captioned "-" that holds shown items opens them rather than hiding them.
    EXPECT_FALSE(top[1].separator);
    ASSERT_NE(top[1].submenu, nullptr);
    popup.Open(top[1].submenu);
    EXPECT_THAT(Captions(top[1].submenu), ElementsAre("Under the dash"));
    EXPECT_NE(top[2].state & MFS_DISABLED, 0u);
    EXPECT_EQ(top[2].state & MFS_CHECKED, 0u);
    EXPECT_NE(top[3].state & MFS_CHECKED, 0u);
    EXPECT_EQ(top[3].state & MFS_DISABLED, 0u);
    // An empty caption is still an item that can be chosen, not a separator.
    EXPECT_FALSE(top[4].separator);
    EXPECT_EQ(popup.IndexForCommand(top[4].command), untitled);
    }
}

namespace {

// The platform's menu objects, counted, and refused on demand as the system refuses them when the
// process holds all it may (on Windows 10,000 USER objects by default).
struct RationedMenuObjects : MenuObjects {
    int menusLeft = 1 << 30;
    int menusMade = 0;
    std::vector<std::wstring> refusedCaptions;

    HMENU NewMenu() override {
        if (menusLeft <= 0) return nullptr;
        --menusLeft;
        ++menusMade;
        return MenuObjects::NewMenu();
    }
    bool InsertItem(HMENU menu, UINT position, const MENUITEMINFOW& item) override {
        if ((item.fMask & MIIM_STRING) && item.dwTypeData &&
            std::find(refusedCaptions.begin(), refusedCaptions.end(), item.dwTypeData) != refusedCaptions.end())
            return false;
        return MenuObjects::InsertItem(menu, position, item);
    }
};

// The tray form over entries nested `depth` deep, each in the one before: "Level 1" ... "Level depth".
std::unique_ptr<PopupMenu> ChainMenu(int depth) {
    auto menu = BuildLauncherMenu(0, nullptr, FixedImagePosition);
    std::string parent = "M0";
    for (int id = 1; id <= depth; ++id) {
        AddEntryItem(*menu, "M" + std::to_string(id), "Level " + std::to_string(id), parent);
        parent = "M" + std::to_string(id);
    }
    ApplyTrayMenuMode(*menu);
    return menu;
}

}  // namespace

TEST(Win32Popup, APopupMakesTheMenusOfWhatOpensOnly) {
    // Deeper than the system has menu objects for: it shows at once, and every level can be reached.
    const auto chain = ChainMenu(40000);
    RationedMenuObjects objects;
    Win32Popup popup(*chain, MenuPictureStyle::Bitmaps, &objects);
    EXPECT_EQ(objects.menusMade, 2);  // the top menu, and the empty one that "Level 1" will open
    EXPECT_THAT(Captions(popup.Handle()), ElementsAre("Show", "-", "&Close Menu", "E&xit", "-", "Level 1"));

    HMENU level = Find(ReadMenu(popup.Handle()), "Level 1")->submenu;
    for (int depth = 2; depth <= 200; ++depth) {
        ASSERT_NE(level, nullptr) << depth;
        ASSERT_EQ(GetMenuItemCount(level), 0) << depth;
        popup.Open(level);
        const auto items = ReadMenu(level);
        ASSERT_EQ(items.size(), 1u) << depth;
        ASSERT_EQ(items[0].caption, "Level " + std::to_string(depth));
        level = items[0].submenu;
    }
    EXPECT_EQ(objects.menusMade, 201);

    // A wide level makes an empty menu for each of its own submenus, and none below them.
    auto wide = BuildLauncherMenu(0, nullptr, FixedImagePosition);
    for (int folder = 1; folder <= 300; ++folder) {
        const std::string key = "M" + std::to_string(folder);
        AddEntryItem(*wide, key, "Folder", "M0");
        for (int child = 0; child < 10; ++child)
            AddEntryItem(*wide, key + "_" + std::to_string(child), "Child", key);
        AddEntryItem(*wide, key + "_deep", "Deep", key + "_0");
    }
    RationedMenuObjects counted;
    Win32Popup widePopup(*wide, MenuPictureStyle::Drawn, &counted);
    EXPECT_EQ(counted.menusMade, 301);
    widePopup.Open(Find(ReadMenu(widePopup.Handle()), "Folder")->submenu);
    EXPECT_EQ(counted.menusMade, 302);
}

TEST(Win32Popup, WhenTheSystemRefusesMenusWhatFitsIsShownAndTheCommandsStayChoosable) {
    SampleMenu sample;
    AddEntryItem(*sample.menu, "M7", "More", "M0");
    AddEntryItem(*sample.menu, "M8", "Inside more", "M7");
    ApplyTrayMenuMode(*sample.menu);
    const auto commandOf = [](const std::vector<ShownItem>& items, std::string_view caption) {
        const ShownItem* item = Find(items, caption);
        return item ? item->command : 0u;
    };

    // Room for the top menu and one submenu: the next folders stand greyed where they belong,
    // their items out of reach, rather than vanishing without a trace.
    RationedMenuObjects objects;
    objects.menusLeft = 2;
    Win32Popup popup(*sample.menu, MenuPictureStyle::Bitmaps, &objects);
    auto top = ReadMenu(popup.Handle());
    EXPECT_THAT(Captions(popup.Handle()), ElementsAre("Show", "-", "&Close Menu", "E&xit", "-", "&Tools", "Web", "Plain", "More"));
    ASSERT_NE(Find(top, "&Tools")->submenu, nullptr);
    const ShownItem* more = Find(top, "More");
    EXPECT_EQ(more->submenu, nullptr);
    EXPECT_NE(more->state & MFS_DISABLED, 0u);
    EXPECT_EQ(popup.IndexForCommand(more->command), 0);
    for (const char* caption : {"Show", "E&xit", "&Close Menu", "Web", "Plain"})
        EXPECT_EQ(popup.IndexForCommand(commandOf(top, caption)), Find(top, caption)->index) << caption;

    // Opening "Tools" finds no object left for "Editor": greyed, with "Shell" beside it choosable.
    const HMENU tools = Find(top, "&Tools")->submenu;
    popup.Open(tools);
    const auto inTools = ReadMenu(tools);
    ASSERT_THAT(Captions(tools), ElementsAre("Editor", "Shell ünïcode"));
    EXPECT_EQ(inTools[0].submenu, nullptr);
    EXPECT_NE(inTools[0].state & MFS_DISABLED, 0u);
    EXPECT_EQ(popup.IndexForCommand(inTools[1].command), sample.menu->IndexForKey("M4"));

    // An item the system refuses leaves the ones after it in place.
    RationedMenuObjects refusing;
    refusing.refusedCaptions = {L"&Close Menu", L"&Tools"};
    Win32Popup partial(*sample.menu, MenuPictureStyle::Drawn, &refusing);
    top = ReadMenu(partial.Handle());
    EXPECT_THAT(Captions(partial.Handle()), ElementsAre("Show", "-", "E&xit", "-", "Web", "Plain", "More"));
    EXPECT_EQ(partial.IndexForCommand(commandOf(top, "E&xit")), sample.menu->IndexForKey("exit"));
    EXPECT_EQ(partial.IndexForCommand(commandOf(top, "Plain")), sample.menu->IndexForKey("M6"));

    // No menu at all: nothing pops up, nothing is chosen, nothing breaks.
    RationedMenuObjects none;
    none.menusLeft = 0;
    EXPECT_EQ(Win32Popup(*sample.menu, MenuPictureStyle::Bitmaps, &none).Handle(), nullptr);
    int clicks = 0;
    sample.menu->OnClick([&](int) { ++clicks; });
    EXPECT_EQ(TrackLauncherPopup(*sample.menu, nullptr, POINT{100, 100}, true, MenuPictureStyle::Bitmaps, &none), 0);
    EXPECT_EQ(clicks, 0);
}

TEST(Win32Popup, PictureBitmapsAreMadeOnlyForAMenuAboutToOpen) {
    SampleMenu sample;
    sample.pictures->missing = {1};  // "new" has no image
    ApplyEditMenuMode(*sample.menu, true);
    Win32Popup popup(*sample.menu, MenuPictureStyle::Bitmaps);
    EXPECT_THAT(sample.pictures->asked, IsEmpty());
    for (const ShownItem& item : ReadMenu(popup.Handle())) EXPECT_EQ(item.bitmap, nullptr) << item.caption;

    popup.ResolvePictures(popup.Handle());
    EXPECT_THAT(sample.pictures->asked, ElementsAre(4, 5, 6, 1, 2, 3, 8, 12));  // the shown items of the top menu
    const auto top = ReadMenu(popup.Handle());
    for (const char* caption : {"Add Item", "Edit Item", "Remove Item", "Open Menu", "Save Menu", "&Tools", "Plain"}) {
        const ShownItem* item = Find(top, caption);
        ASSERT_TRUE(item && item->bitmap) << caption;
        const BitmapFacts facts = Facts(item->bitmap);
        EXPECT_EQ(facts.width, 16);
        EXPECT_EQ(facts.height, 16);
        EXPECT_EQ(facts.bitsPerPixel, 32);
        EXPECT_EQ(facts.firstPixel, RecordingPictures::Colour(sample.menu->Item(item->index)->picture)) << caption;
    }
    for (const char* caption : {"New Menu", "Save As Menu", "Web", "&Close Menu"}) EXPECT_EQ(Find(top, caption)->bitmap, nullptr) << caption;

    const HMENU tools = Find(top, "&Tools")->submenu;
    popup.ResolvePictures(popup.Handle());  // once per menu
    popup.Open(popup.Handle());
    popup.Open(tools);
    EXPECT_THAT(sample.pictures->asked, ElementsAre(4, 5, 6, 1, 2, 3, 8, 12, 9, 10));
    EXPECT_EQ(Facts(Find(ReadMenu(tools), "Shell ünïcode")->bitmap).firstPixel, RecordingPictures::Colour(10));
}

namespace {

// A 32-bit surface filled with one colour, to draw pictures on and read them back.
struct Canvas {
    static constexpr int kSize = 24;
    uint32_t* pixels = nullptr;
    win::Unique<HDC, &DeleteDC> dc{CreateCompatibleDC(nullptr)};
    win::Unique<HBITMAP, &DeleteObject> bitmap;
    HGDIOBJ previous = nullptr;

    explicit Canvas(uint32_t colour) {
        bitmap = win::CreateTopDownDib(kSize, kSize, pixels);
        for (int i = 0; i < kSize * kSize; ++i) pixels[i] = colour;
        previous = SelectObject(dc.get(), bitmap.get());
    }
    ~Canvas() { SelectObject(dc.get(), previous); }
    uint32_t At(int x, int y) const {
        GdiFlush();
        return pixels[y * kSize + x] & 0xFFFFFFu;
    }
};

}  // namespace

TEST(Win32Popup, DrawnPicturesAreMadeWhenDrawnAndBlendedOverTheMenu) {
    SampleMenu sample;
    ApplyTrayMenuMode(*sample.menu);
    Win32Popup popup(*sample.menu, MenuPictureStyle::Drawn);
    popup.ResolvePictures(popup.Handle());
    EXPECT_THAT(sample.pictures->asked, IsEmpty());

    // Every item takes part in the picture column, so that all are measured alike.
    const auto top = ReadMenu(popup.Handle());
    for (const ShownItem& item : top) EXPECT_EQ(item.bitmap, item.separator ? nullptr : HBMMENU_CALLBACK) << item.caption;
    const ShownItem* plain = Find(top, "Plain");
    ASSERT_TRUE(plain);

    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = static_cast<ULONG_PTR>(plain->index);
    ASSERT_TRUE(popup.MeasurePicture(measure));
    EXPECT_GE(measure.itemWidth, 16u);
    EXPECT_EQ(measure.itemHeight, 16u);
    measure.itemData = static_cast<ULONG_PTR>(Find(top, "Web")->index);
    measure.itemWidth = 0;
    ASSERT_TRUE(popup.MeasurePicture(measure));
    EXPECT_GE(measure.itemWidth, 16u);
    measure.itemData = 999;  // none of this popup's
    EXPECT_FALSE(popup.MeasurePicture(measure));

    // Drawn over the highlight, the picture keeps its colours and lets the highlight through
    // where it is transparent.
    constexpr uint32_t kHighlight = 0x3399FF;
    Canvas canvas(kHighlight);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemData = static_cast<ULONG_PTR>(plain->index);
    draw.itemState = ODS_SELECTED;
    draw.hDC = canvas.dc.get();
    draw.rcItem = RECT{2, 0, 2 + 19, Canvas::kSize};  // a row 24 high: the picture is centred
    ASSERT_TRUE(popup.DrawPicture(draw));
    EXPECT_THAT(sample.pictures->asked, ElementsAre(12));
    const uint32_t colour = RecordingPictures::Colour(12) & 0xFFFFFFu;
    EXPECT_EQ(canvas.At(2, 4), colour);
    EXPECT_EQ(canvas.At(17, 18), colour);
    EXPECT_EQ(canvas.At(17, 19), kHighlight);  // the transparent corner
    const uint32_t half = canvas.At(16, 19);   // half white over the highlight
    EXPECT_NEAR(static_cast<int>(half >> 16), 0x33 / 2 + 0x80, 2);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 0xFF / 2 + 0x80, 2);
    EXPECT_EQ(canvas.At(1, 4), kHighlight);  // nothing outside its place
    EXPECT_EQ(canvas.At(2, 3), kHighlight);

    draw.itemData = static_cast<ULONG_PTR>(plain->index);
    ASSERT_TRUE(popup.DrawPicture(draw));
    EXPECT_THAT(sample.pictures->asked, ElementsAre(12));  // made once

    Canvas empty(kHighlight);
    draw.hDC = empty.dc.get();
    draw.itemData = static_cast<ULONG_PTR>(Find(top, "Web")->index);
    ASSERT_TRUE(popup.DrawPicture(draw));
    for (int y = 0; y < Canvas::kSize; ++y)
        for (int x = 0; x < Canvas::kSize; ++x) ASSERT_EQ(empty.At(x, y), kHighlight) << x << "," << y;
    draw.itemData = 999;
    EXPECT_FALSE(popup.DrawPicture(draw));
    EXPECT_THAT(sample.pictures->asked, ElementsAre(12));
}

TEST(Win32Popup, ADrawnTickedItemShowsItsCheckMarkInThePicturesPlace) {
    auto pictures = std::make_shared<RecordingPictures>();
    PopupMenu menu;
    menu.BindImageList(pictures);
    const int ticked = menu.AddMenuItem("Ticked", "", 0, 0, 3, true, true, "t");
    Win32Popup popup(menu, MenuPictureStyle::Drawn);

    Canvas canvas(0xFFFFFF);
    SetTextColor(canvas.dc.get(), RGB(0, 0, 0));
    SetBkColor(canvas.dc.get(), RGB(0xFF, 0xFF, 0xFF));
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemData = static_cast<ULONG_PTR>(ticked);
    draw.itemState = ODS_CHECKED;
    draw.hDC = canvas.dc.get();
    draw.rcItem = RECT{2, 0, 2 + 19, Canvas::kSize};
    ASSERT_TRUE(popup.DrawPicture(draw));
    int dark = 0;
    for (int y = 0; y < Canvas::kSize; ++y)
        for (int x = 0; x < Canvas::kSize; ++x) dark += canvas.At(x, y) == 0 ? 1 : 0;
    EXPECT_GT(dark, 5);
    EXPECT_THAT(pictures->asked, IsEmpty());
}

namespace {

// Drives an open popup from inside its own modal loop: a thread timer polls for the popup's
// window and then posts the keys a user would press. The deadline closes the popup in any case,
// so a test never hangs.
class PopupDriver {
public:
    using Step = std::function<bool(PopupDriver&)>;  // true when done; called again until then

    explicit PopupDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    ~PopupDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }

    bool timedOut = false;

    // The shown popup windows of this thread, the top menu first.
    static std::vector<HWND> MenuWindows() {
        std::vector<HWND> found;
        EnumThreadWindows(GetCurrentThreadId(), CollectMenuWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    static void Key(HWND window, UINT key) {
        PostMessageW(window, WM_KEYDOWN, key, 0);
        PostMessageW(window, WM_KEYUP, key, 0xC0000000);
    }
    static void Char(HWND window, wchar_t c) { PostMessageW(window, WM_CHAR, c, 0); }

private:
    static BOOL CALLBACK CollectMenuWindow(HWND window, LPARAM found) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32768" && IsWindowVisible(window))
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        PopupDriver* self = current_;
        if (!self) return;
        if (std::chrono::steady_clock::now() > self->deadline_) {
            self->timedOut = true;
            EndMenu();
            return;
        }
        if (self->next_ < self->steps_.size() && self->steps_[self->next_](*self)) ++self->next_;
    }

    static inline PopupDriver* current_ = nullptr;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    UINT_PTR timer_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

// Waits until `count` popup windows are shown, then does `act` with the newest one.
PopupDriver::Step WhenMenus(std::size_t count, std::function<void(HWND)> act) {
    return [count, act](PopupDriver&) {
        const auto windows = PopupDriver::MenuWindows();
        if (windows.size() < count) return false;
        act(windows.back());
        return true;
    };
}

HMENU MenuOf(HWND window) { return reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)); }

struct OwnerWindow {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 200, 150, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ~OwnerWindow() { DestroyWindow(hwnd); }
};

}  // namespace

class TrackedPopup : public ::testing::TestWithParam<MenuPictureStyle> {};

TEST_P(TrackedPopup, TheChoiceComesBackAfterThePopupIsGoneAndTheHandlerMayReleaseTheMenu) {
    SampleMenu sample;
    ApplyTrayMenuMode(*sample.menu);
    OwnerWindow owner;
    const auto pictures = sample.pictures;
    const int shell = sample.menu->IndexForKey("M4");
    std::vector<HBITMAP> shownBitmaps;  // the real ones
    HMENU shown = nullptr;
    std::vector<int> clicked;
    bool closedAtClick = false;
    sample.menu->OnClick([&](int index) {
        clicked.push_back(index);
        closedAtClick = PopupDriver::MenuWindows().empty() && shown;
        sample.menu.reset();  // the dispatcher may rebuild the launcher menu here
    });

    // Each menu is driven on once its pictures are made: just before it opens, or when drawn.
    const auto madeAll = [&](std::initializer_list<int> numbers) {
        for (int number : numbers)
            if (std::find(pictures->asked.begin(), pictures->asked.end(), number) == pictures->asked.end()) return false;
        return true;
    };
    const auto keepBitmaps = [&](HMENU menu) {
        for (const ShownItem& item : ReadMenu(menu)) {
            if (!item.bitmap) continue;
            if (GetParam() == MenuPictureStyle::Drawn) {
                EXPECT_EQ(item.bitmap, HBMMENU_CALLBACK) << item.caption;
            } else {
                EXPECT_EQ(GetObjectType(item.bitmap), static_cast<DWORD>(OBJ_BITMAP)) << item.caption;
                shownBitmaps.push_back(item.bitmap);
            }
        }
    };
    PopupDriver driver({[&](PopupDriver&) {
                            const auto windows = PopupDriver::MenuWindows();
                            if (windows.size() != 1 || !madeAll({8, 12})) return false;
                            shown = MenuOf(windows[0]);
                            keepBitmaps(shown);
                            PopupDriver::Char(windows[0], L't');  // "&Tools" opens its submenu
                            return true;
                        },
                        [&](PopupDriver&) {
                            const auto windows = PopupDriver::MenuWindows();
                            if (windows.size() != 2 || !madeAll({9, 10})) return false;
                            keepBitmaps(MenuOf(windows[1]));
                            PopupDriver::Key(windows[1], VK_DOWN);  // from "Editor", selected on opening
                            PopupDriver::Key(windows[1], VK_RETURN);
                            return true;
                        }});
    const int chosen = TrackLauncherPopup(*sample.menu, owner.hwnd, POINT{300, 200}, true, GetParam());
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(chosen, shell);
    EXPECT_THAT(clicked, ElementsAre(chosen));
    EXPECT_TRUE(closedAtClick);
    EXPECT_EQ(sample.menu, nullptr);
    // The menu and its pictures went with the menu object released in the handler.
    EXPECT_FALSE(IsMenu(shown));
    for (HBITMAP bitmap : shownBitmaps) EXPECT_EQ(GetObjectType(bitmap), 0u);
    // Only the pictures of the menus that opened were made ("Deep" never showed), each once.
    EXPECT_THAT(pictures->asked, ::testing::UnorderedElementsAre(8, 12, 9, 10));
    if (GetParam() == MenuPictureStyle::Bitmaps) {
        EXPECT_EQ(shownBitmaps.size(), 4u);
    }
}

// Making the platform's menu costs time that grows with the square of a level's items (a level
// of 20,000 takes seconds), so an unchanged menu shows the menu made for it before; any change
// to what it shows has it made anew.
TEST_P(TrackedPopup, AnUnchangedMenuIsShownAgainFromTheMenuMadeBeforeAndAChangeMakesItAnew) {
    SampleMenu sample;
    ApplyTrayMenuMode(*sample.menu);
    OwnerWindow owner;
    const int plain = sample.menu->IndexForKey("M6");
    std::vector<std::string> captions;
    const auto popUp = [&] {
        HMENU shown = nullptr;
        PopupDriver driver({WhenMenus(1, [&](HWND window) {
            shown = MenuOf(window);
            captions.clear();
            for (const ShownItem& item : ReadMenu(shown)) captions.push_back(item.caption);
            PopupDriver::Key(window, VK_ESCAPE);
        })});
        EXPECT_EQ(TrackLauncherPopup(*sample.menu, owner.hwnd, POINT{300, 200}, true, GetParam()), 0);
        EXPECT_FALSE(driver.timedOut);
        return shown;
    };
    const HMENU first = popUp();
    ASSERT_NE(first, nullptr);
    const std::size_t askedOnce = sample.pictures->asked.size();
    ApplyTrayMenuMode(*sample.menu);  // as every tray popup does: it changes nothing
    EXPECT_EQ(popUp(), first);
    EXPECT_TRUE(IsMenu(first));
    EXPECT_EQ(sample.pictures->asked.size(), askedOnce);  // the pictures are kept too

    // Each kind of change shows: a caption, a picture, an item hidden, an item added.
    const std::vector<std::function<void()>> changes = {
        [&] { sample.menu->SetItemCaption(plain, "Plainer"); },
        [&] { sample.menu->SetItemIcon(plain, 11); },
        [&] { sample.menu->SetItemVisible(plain, false); },
        [&] { AddEntryItem(*sample.menu, "M7", "Added", "M0"); },
        [&] { ApplyEditMenuMode(*sample.menu, false); },
    };
    HMENU before = first;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const HMENU again = popUp();
        EXPECT_NE(again, before) << "change " << i;
        EXPECT_FALSE(IsMenu(before)) << "change " << i;  // the old one went before the new one was made
        before = again;
    }
    EXPECT_THAT(captions, ::testing::Contains(std::string("Added")));
    EXPECT_THAT(captions, ::testing::Not(::testing::Contains(std::string("Plainer"))));

    // Released with the menu object.
    sample.menu.reset();
    EXPECT_FALSE(IsMenu(before));
}

INSTANTIATE_TEST_SUITE_P(Styles, TrackedPopup, ::testing::Values(MenuPictureStyle::Bitmaps, MenuPictureStyle::Drawn));

TEST(Win32Popup, AnEntryDeepInALongChainIsChosenThroughSubmenusFilledAsTheyOpen) {
    const auto chain = ChainMenu(40000);
    const int leaf = AddEntryItem(*chain, "M99999", "Leaf", "M3");  // beside "Level 4"
    std::vector<int> clicked;
    chain->OnClick([&](int index) { clicked.push_back(index); });
    const auto open = [](std::size_t menus, std::vector<UINT> keys) {
        return WhenMenus(menus, [keys](HWND window) {
            for (UINT key : keys) PopupDriver::Key(window, key);
        });
    };
    // "Level 1" is the last item of the top menu; each right arrow opens the selected submenu.
    PopupDriver driver({open(1, {VK_END, VK_RIGHT}), open(2, {VK_RIGHT}), open(3, {VK_RIGHT}),
                        open(4, {VK_DOWN, VK_RETURN})});
    EXPECT_EQ(ShowAtScreenPoint(*chain, 100, 100, true), leaf);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_THAT(clicked, ElementsAre(leaf));
}

TEST(Win32Popup, ClosingWithoutAChoiceRaisesNothing) {
    SampleMenu sample;
    ApplyEditMenuMode(*sample.menu, false);
    int clicks = 0;
    sample.menu->OnClick([&](int) { ++clicks; });
    PopupDriver driver({WhenMenus(1, [](HWND window) { PopupDriver::Key(window, VK_ESCAPE); })});
    EXPECT_EQ(ShowAtScreenPoint(*sample.menu, 100, 100, false), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(clicks, 0);
    EXPECT_THAT(PopupDriver::MenuWindows(), IsEmpty());
}

TEST(Win32Popup, AMenuReleasedWhileItsPopupIsOpenGetsNoClick) {
    // A hand-off that arrives while the popup is open can rebuild the launcher menu.
    SampleMenu sample;
    ApplyTrayMenuMode(*sample.menu);
    int clicks = 0;
    sample.menu->OnClick([&](int) { ++clicks; });
    PopupMenu& shownMenu = *sample.menu;
    PopupDriver driver({WhenMenus(1, [&](HWND window) {
        sample.menu = BuildLauncherMenu(0, nullptr, FixedImagePosition);
        PopupDriver::Key(window, VK_DOWN);
        PopupDriver::Key(window, VK_RETURN);
    })});
    EXPECT_EQ(ShowAtScreenPoint(shownMenu, 100, 100, true), sample.menu->IndexForKey("show"));
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(clicks, 0);
}

TEST(Win32Popup, AWindowPointInTwipsOpensThePopupThereOnTheScreen) {
    SampleMenu sample;
    ApplyEditMenuMode(*sample.menu, false);
    OwnerWindow owner;
    sample.menu->SetOwnerWindow(reinterpret_cast<std::uintptr_t>(owner.hwnd));
    POINT expected{0, 0};
    ClientToScreen(owner.hwnd, &expected);
    expected.x += 100;  // 1493 twips are 99.53 pixels
    expected.y += 61;   // 908 twips are 60.53 pixels

    RECT at{};
    PopupDriver driver({WhenMenus(1, [&](HWND window) {
        GetWindowRect(window, &at);
        PopupDriver::Key(window, VK_ESCAPE);
    })});
    EXPECT_EQ(ShowAtWindowPoint(*sample.menu, 1493, 908), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(at.left, expected.x);
    EXPECT_EQ(at.top, expected.y);
}

namespace {

// Pictures still being made elsewhere: each number in `late` answers a grey stand-in and is not
// final until the test takes it out.
class LatePictures : public RecordingPictures {
public:
    static constexpr uint32_t kStandIn = 0xFF808080u;
    std::set<int> late;

    std::vector<uint32_t> PicturePixels(int number) override {
        std::vector<uint32_t> pixels = RecordingPictures::PicturePixels(number);
        if (late.contains(number)) std::fill(pixels.begin(), pixels.end(), kStandIn);
        return pixels;
    }
    bool PictureFinal(int number) const override { return !late.contains(number); }
    void AskAgain(int number) override { askedAgain.push_back(number); }
    std::vector<int> askedAgain;
};

}  // namespace

// A picture that comes in while the popup is open goes into the very bitmap its item shows, so the
// open menu shows it once it is painted again.
TEST(Win32Popup, StandInsAreReplacedInPlaceWhenTheirPicturesComeIn) {
    auto pictures = std::make_shared<LatePictures>();
    pictures->late = {8, 12};
    auto menu = BuildLauncherMenu(0, pictures, FixedImagePosition);
    AddEntryItem(*menu, "M1", "&Tools", "M0", 8);
    AddEntryItem(*menu, "M6", "Plain", "M0", 12);
    ApplyTrayMenuMode(*menu);
    Win32Popup popup(*menu, MenuPictureStyle::Bitmaps);
    popup.ResolvePictures(popup.Handle());
    const auto items = ReadMenu(popup.Handle());
    const HBITMAP tools = Find(items, "&Tools")->bitmap, plain = Find(items, "Plain")->bitmap;
    ASSERT_TRUE(tools && plain);
    EXPECT_EQ(Facts(tools).firstPixel, LatePictures::kStandIn);
    EXPECT_TRUE(popup.HasStandIns());
    EXPECT_FALSE(popup.RefreshPictures());  // nothing came in yet: asked for again
    EXPECT_THAT(pictures->askedAgain, ::testing::UnorderedElementsAre(8, 12));

    pictures->late.erase(8);
    EXPECT_TRUE(popup.RefreshPictures());
    EXPECT_EQ(Find(ReadMenu(popup.Handle()), "&Tools")->bitmap, tools);
    EXPECT_EQ(Facts(tools).firstPixel, RecordingPictures::Colour(8));
    EXPECT_EQ(Facts(plain).firstPixel, LatePictures::kStandIn);

    pictures->late.clear();
    EXPECT_TRUE(popup.RefreshPictures());
    EXPECT_EQ(Facts(plain).firstPixel, RecordingPictures::Colour(12));
    EXPECT_FALSE(popup.HasStandIns());
}

// A kept menu shown again takes in, before it is painted, the pictures that came in while no
// popup was open; a picture that could not be had is asked for again by the next popup.
TEST(Win32Popup, AKeptMenuShowsAgainWithThePicturesThatCameInSinceAndRetriesOnesItCouldNotHave) {
    struct FlakyPictures : LatePictures {
        std::set<int> failing;
        std::vector<uint32_t> PicturePixels(int number) override {
            if (failing.contains(number)) throw std::runtime_error("no picture now");
            return LatePictures::PicturePixels(number);
        }
    };
    {
        const MenuPictureStyle style = MenuPictureStyle::Bitmaps;
        auto pictures = std::make_shared<FlakyPictures>();
        pictures->late = {12};
        pictures->failing = {8};
        auto menu = BuildLauncherMenu(0, pictures, FixedImagePosition);
        AddEntryItem(*menu, "M1", "&Tools", "M0", 8);
        AddEntryItem(*menu, "M6", "Plain", "M0", 12);
        ApplyTrayMenuMode(*menu);
        OwnerWindow owner;
        // The first pixel of each picture the popup made, read as soon as the popup shows.
        const auto firstPixels = [&] {
            std::map<int, uint32_t> seen;
            PopupDriver driver({WhenMenus(1, [&](HWND window) {
                for (const ShownItem& item : ReadMenu(MenuOf(window))) {
                    if (item.bitmap && item.bitmap != HBMMENU_CALLBACK) seen[item.index] = Facts(item.bitmap).firstPixel;
                }
                PopupDriver::Key(window, VK_ESCAPE);
            })});
            EXPECT_EQ(TrackLauncherPopup(*menu, owner.hwnd, POINT{300, 200}, true, style), 0);
            EXPECT_FALSE(driver.timedOut);
            return seen;
        };
        const int tools = menu->IndexForKey("M1"), plain = menu->IndexForKey("M6");
        const auto first = firstPixels();
        pictures->late.clear();
        pictures->failing.clear();
        const auto asked8 = std::count(pictures->asked.begin(), pictures->asked.end(), 8);
        const auto second = firstPixels();
        EXPECT_EQ(first.at(plain), LatePictures::kStandIn);
        EXPECT_FALSE(first.contains(tools));
        EXPECT_EQ(second.at(plain), RecordingPictures::Colour(12));
        EXPECT_EQ(second.at(tools), RecordingPictures::Colour(8));
        EXPECT_GT(std::count(pictures->asked.begin(), pictures->asked.end(), 8), asked8);  // asked again
    }
}

// While the popup is open, its own timer looks for pictures that came in: the system's menu loop
// hands the ticks on.
TEST(Win32Popup, AnOpenPopupTakesInPicturesThatComeInMeanwhile) {
    auto pictures = std::make_shared<LatePictures>();
    pictures->late = {12};
    auto menu = BuildLauncherMenu(0, pictures, FixedImagePosition);
    AddEntryItem(*menu, "M6", "Plain", "M0", 12);
    ApplyTrayMenuMode(*menu);
    const auto askedFor = [&](int number) { return std::count(pictures->asked.begin(), pictures->asked.end(), number); };
    PopupDriver driver({[&](PopupDriver&) {
                            // Shown with its stand-in first.
                            if (PopupDriver::MenuWindows().empty() || askedFor(12) < 1) return false;
                            pictures->late.clear();
                            return true;
                        },
                        [&](PopupDriver&) {
                            if (askedFor(12) < 2) return false;
                            for (HWND window : PopupDriver::MenuWindows()) PopupDriver::Key(window, VK_ESCAPE);
                            return true;
                        }});
    EXPECT_EQ(ShowAtScreenPoint(*menu, 100, 100, true), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(askedFor(12), 2);
}
