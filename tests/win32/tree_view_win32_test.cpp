#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/image_list_win32.h"
#include "editor/menu_views.h"
#include "editor/pictures_win32.h"
#include "editor/tree_view_win32.h"
#include "win/text.h"
#include "win/windows_file_system.h"
#include "win32/scratch_folder.h"
#include "win32/host_window.h"

using ::testing::ElementsAre;

namespace {

// The window that holds the tree and hands its notifications to the mirror, as the main window does.
win::TreeViewMirror* gNotified = nullptr;

LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NOTIFY && gNotified) {
        LRESULT result = 0;
        if (gNotified->HandleNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateHost() { return CreateTestHost(L"TkTreeTestHost", &HostProcedure, 300, 400); }

// A 24-bit BMP of one colour, so every entry's picture can be told apart on the screen.
void WriteSolidBmp(const std::string& path, std::uint32_t rgb) {
    constexpr int side = 16, rowBytes = side * 3;
    std::vector<unsigned char> file(54 + rowBytes * side);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    file[26] = 1;
    file[28] = 24;
    for (int i = 0; i < side * side; ++i) {
        file[54 + i * 3] = static_cast<unsigned char>(rgb);
        file[55 + i * 3] = static_cast<unsigned char>(rgb >> 8);
        file[56 + i * 3] = static_cast<unsigned char>(rgb >> 16);
    }
    std::ofstream(win::Widen(path).c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// The real image list, refusing pictures on demand as it does when the process runs out of GDI handles.
struct RationedWriter : win::ImageListWriter {
    bool refuse = false;
    int attempts = 0;
    int Add(HIMAGELIST list, HBITMAP picture) override {
        ++attempts;
        return refuse ? -1 : ImageListWriter::Add(list, picture);
    }
    bool Replace(HIMAGELIST list, int index, HBITMAP picture) override {
        ++attempts;
        return !refuse && ImageListWriter::Replace(list, index, picture);
    }
};

struct RealTree : ::testing::Test {
    ScratchFolder folder;
    HWND host = CreateHost();
    win::WindowsFileSystem fs;
    win::WindowsPictureMaker maker{GetModuleHandleW(nullptr)};
    EntryPictureResolver resolver{fs, maker};
    TreeModel tree;
    std::shared_ptr<ImageList> images = std::make_shared<ImageList>();
    DocumentState document;
    MenuViews views{tree, images, document};
    RationedWriter writer;
    win::ImageListMirror imageMirror{*images, maker, &writer};
    win::TreeViewMirror treeMirror{tree, imageMirror, host, 100};
    HWND control = treeMirror.Handle();

    void SetUp() override {
        gNotified = &treeMirror;
        CreateMenuItems();
        views.SetPictureResolver(&resolver);
        views.SetMenuOwner(reinterpret_cast<std::uintptr_t>(host));
        MoveWindow(control, 0, 0, 300, 400, FALSE);
    }
    void TearDown() override {
        gNotified = nullptr;
        DestroyWindow(host);
    }

    MenuItemPtr Store(int id, const std::string& parent, const std::string& caption, std::uint32_t colour = 0) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = caption;
        entry->FilePath = "C:\\windows";
        if (colour) {
            entry->Image = folder.Path("picture" + std::to_string(id) + ".bmp");
            WriteSolidBmp(entry->Image, colour);
        }
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        return entry;
    }

    std::vector<HTREEITEM> Children(HTREEITEM parent) {
        std::vector<HTREEITEM> items;
        for (HTREEITEM item = parent ? TreeView_GetChild(control, parent) : TreeView_GetRoot(control); item;
             item = TreeView_GetNextSibling(control, item))
            items.push_back(item);
        return items;
    }
    std::string Text(HTREEITEM item) {
        wchar_t buffer[256] = {};
        TVITEMW data{};
        data.mask = TVIF_TEXT | TVIF_HANDLE;
        data.hItem = item;
        data.pszText = buffer;
        data.cchTextMax = 256;
        EXPECT_TRUE(TreeView_GetItem(control, &data));
        return win::Narrow(buffer);
    }
    std::vector<std::string> Texts(const std::vector<HTREEITEM>& items) {
        std::vector<std::string> texts;
        for (HTREEITEM item : items) texts.push_back(Text(item));
        return texts;
    }
    // What the control draws for the row, asked the way it asks when painting.
    int ImageIndex(HTREEITEM item) {
        TVITEMW data{};
        data.mask = TVIF_IMAGE | TVIF_HANDLE;
        data.hItem = item;
        EXPECT_TRUE(TreeView_GetItem(control, &data));
        return data.iImage;
    }
    std::vector<std::string> VisibleRows() {
        std::vector<std::string> rows;
        for (HTREEITEM item = TreeView_GetRoot(control); item; item = TreeView_GetNextVisible(control, item))
            rows.push_back(Text(item));
        return rows;
    }
    bool Expanded(HTREEITEM item) { return (TreeView_GetItemState(control, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    HTREEITEM Item(const std::string& key) { return treeMirror.ItemOf(tree.Find(key)); }
    void MakeAllPictures() {
        for (HTREEITEM item = TreeView_GetRoot(control); item; item = TreeView_GetNextVisible(control, item))
            ImageIndex(item);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (imageMirror.MakeQueued(std::chrono::milliseconds(100)) && std::chrono::steady_clock::now() < deadline) {}
    }
    // The centre pixel of the row's picture as the image list draws it.
    std::uint32_t DrawnColour(HTREEITEM item) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::uint32_t* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        ImageList_Draw(TreeView_GetImageList(control, TVSIL_NORMAL), ImageIndex(item), dc, 0, 0, ILD_NORMAL);
        GdiFlush();
        const std::uint32_t colour = bits[8 * 16 + 8] & 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return colour;
    }
};

}  // namespace

TEST_F(RealTree, HoldsEveryEntryUnderItsParentWithItsOwnPicture) {
    Store(1, "M0", "Games", 0xC00000);
    Store(2, "M1", "Chess", 0x00A000);
    Store(3, "M2", "Openings", 0x0000B0);
    Store(4, "M0", "Music", 0xA0A000);
    Store(5, "M1", "Cards", 0x00A0A0);
    views.BuildViews();

    const auto top = Children(nullptr);
    ASSERT_THAT(Texts(top), ElementsAre("Main Menus"));
    EXPECT_THAT(Texts(Children(top[0])), ElementsAre("Games", "Music"));
    // A branch goes into the control as the user opens it.
    TreeView_Expand(control, Item("M1"), TVE_EXPAND);
    EXPECT_THAT(Texts(Children(Item("M1"))), ElementsAre("Chess", "Cards"));
    TreeView_Expand(control, Item("M2"), TVE_EXPAND);
    EXPECT_THAT(Texts(Children(Item("M2"))), ElementsAre("Openings"));
    EXPECT_EQ(TreeView_GetParent(control, Item("M3")), Item("M2"));
    EXPECT_EQ(TreeView_GetImageList(control, TVSIL_NORMAL), imageMirror.Handle());

    for (HTREEITEM row = Item("M1"); row; row = TreeView_GetNextVisible(control, row)) ImageIndex(row);
    MakeAllPictures();
    EXPECT_EQ(DrawnColour(Item("M1")), 0xC00000u);
    EXPECT_EQ(DrawnColour(Item("M4")), 0xA0A000u);

    // Editing the second entry moves its image to the end of the list: every row keeps its picture.
    TreeView_Expand(control, Item("M1"), TVE_EXPAND);
    TreeView_Expand(control, Item("M2"), TVE_EXPAND);
    const MenuItemPtr chess = gMenuItems->MenuItem("M2");
    chess->Caption = "Chess games";
    chess->Image = folder.Path("new.bmp");
    WriteSolidBmp(chess->Image, 0x5000F0);
    views.EditMenu(chess);
    MakeAllPictures();
    EXPECT_EQ(Text(Item("M2")), "Chess games");
    EXPECT_EQ(DrawnColour(Item("M1")), 0xC00000u);
    EXPECT_EQ(DrawnColour(Item("M2")), 0x5000F0u);
    EXPECT_EQ(DrawnColour(Item("M3")), 0x0000B0u);
    EXPECT_EQ(DrawnColour(Item("M4")), 0xA0A000u);
    EXPECT_EQ(DrawnColour(Item("M5")), 0x00A0A0u);
}

TEST_F(RealTree, ANestedMenuOpensWithOnlyTheTopLevelShown) {
    Store(1, "M0", "Games");
    Store(2, "M1", "Chess");
    Store(3, "M2", "Openings");
    Store(4, "M0", "Music");
    Store(5, "M4", "Jazz");
    views.BuildViews();

    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Music"));
    EXPECT_TRUE(Expanded(Item("M0")));
    for (const char* key : {"M1", "M2", "M4"}) EXPECT_FALSE(Expanded(Item(key))) << key;
    EXPECT_EQ(TreeView_GetSelection(control), Item("M0"));

    // Shown one by one, a new entry opens its way to it.
    views.AddMenu(Store(6, "M2", "Endgames"));
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Chess", "Openings", "Endgames", "Music"));
    EXPECT_EQ(TreeView_GetSelection(control), Item("M6"));

    views.CollapseTree();
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Music"));
}

TEST_F(RealTree, WhatTheUserDoesInTheControlReachesTheModel) {
    Store(1, "M0", "Games");
    Store(2, "M1", "Chess");
    Store(3, "M0", "Music");
    views.BuildViews();

    // Down from the root to "Games", then open it with the right arrow key.
    SendMessageW(control, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(tree.Selected(), tree.Find("M1"));
    SendMessageW(control, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(tree.Node(tree.Find("M1")).expanded);
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Chess", "Music"));
    SendMessageW(control, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_FALSE(tree.Node(tree.Find("M1")).expanded);
}

TEST_F(RealTree, RemovingABranchTakesItFromTheControl) {
    Store(1, "M0", "Games");
    Store(2, "M1", "Chess");
    Store(3, "M0", "Music");
    views.BuildViews();
    tree.Select(tree.Find("M2"));
    ASSERT_EQ(TreeView_GetSelection(control), Item("M2"));

    tree.Remove(tree.Find("M1"));
    EXPECT_THAT(Texts(Children(Item("M0"))), ElementsAre("Music"));
    EXPECT_EQ(TreeView_GetCount(control), 2u);
    EXPECT_EQ(TreeView_GetSelection(control), Item("M3"));
    EXPECT_EQ(tree.Selected(), tree.Find("M3"));

    // The drop highlight is drawn on the node, also on the selected one.
    auto highlighted = [&](const char* key) {
        return (TreeView_GetItemState(control, Item(key), TVIS_DROPHILITED) & TVIS_DROPHILITED) != 0;
    };
    tree.SetDropHighlight(tree.Find("M3"));
    EXPECT_TRUE(highlighted("M3"));
    tree.SetDropHighlight(tree.Find("M0"));
    EXPECT_TRUE(highlighted("M0"));
    EXPECT_FALSE(highlighted("M3"));
    tree.SetDropHighlight(kNoNode);
    EXPECT_FALSE(highlighted("M0"));
    EXPECT_FALSE(highlighted("M3"));
}

TEST_F(RealTree, AnEditedLabelIsKeptOnlyWhenTheDeciderSaysSo) {
    Store(1, "M0", "Games");
    views.BuildViews();
    auto edit = [&](const wchar_t* text) {
        SetFocus(control);
        HWND box = TreeView_EditLabel(control, Item("M1"));
        ASSERT_TRUE(box);
        SetWindowTextW(box, text);
        TreeView_EndEditLabelNow(control, FALSE);
    };

    edit(L"Nothing decides");
    EXPECT_EQ(Text(Item("M1")), "Games");

    std::vector<std::string> asked;
    treeMirror.afterLabelEdit = [&](NodeId, const std::string& text) {
        asked.push_back(text);
        return text != "Refused";
    };
    edit(L"Refused");
    EXPECT_EQ(Text(Item("M1")), "Games");
    edit(L"Board games");
    EXPECT_EQ(Text(Item("M1")), "Board games");
    EXPECT_EQ(tree.Node(tree.Find("M1")).text, "Board games");
    EXPECT_THAT(asked, ElementsAre("Refused", "Board games"));
}

TEST_F(RealTree, APictureTheImageListRefusesShowsAsNoneAndRepaintingSettles) {
    Store(1, "M0", "Games", 0xC00000);
    Store(2, "M0", "Music", 0x00A000);
    Store(3, "M0", "Films");
    views.BuildViews();
    // As the main window does: a made picture repaints its row.
    int changes = 0;
    imageMirror.OnPicturesChanged([&](ImageId image) {
        ++changes;
        treeMirror.RepaintRow(views.NodeShowingImage(views.imgList().Get(image).key));
    });
    const auto paint = [&] {
        const win::Unique<HDC, &DeleteDC> dc(CreateCompatibleDC(nullptr));
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
        for (HTREEITEM row = TreeView_GetRoot(control); row; row = TreeView_GetNextVisible(control, row)) ImageIndex(row);
        while (imageMirror.MakeQueued(std::chrono::milliseconds(100))) {}
    };
    // The first rows drawn: the root's picture and the placeholders go in.
    for (HTREEITEM row = TreeView_GetRoot(control); row; row = TreeView_GetNextVisible(control, row)) ImageIndex(row);
    const int attemptsBefore = writer.attempts;

    writer.refuse = true;  // no room left for the entries' own pictures
    std::vector<int> changesAfter, attemptsAfter;
    for (int round = 0; round < 6; ++round) {
        paint();
        changesAfter.push_back(changes);
        attemptsAfter.push_back(writer.attempts - attemptsBefore);
    }
    // Each refused picture is tried once and reported once; then painting finds nothing new.
    EXPECT_THAT(changesAfter, ElementsAre(3, 3, 3, 3, 3, 3));
    EXPECT_THAT(attemptsAfter, ElementsAre(3, 3, 3, 3, 3, 3));
    EXPECT_TRUE(imageMirror.Idle());
    for (const char* key : {"M1", "M2", "M3"}) EXPECT_EQ(ImageIndex(Item(key)), I_IMAGENONE) << key;
    EXPECT_GE(ImageIndex(Item("M0")), 0);

    // A new entry is tried afresh; with room again its picture shows.
    writer.refuse = false;
    views.AddMenu(Store(4, "M0", "Books", 0x0000B0));
    paint();
    EXPECT_EQ(DrawnColour(Item("M4")), 0x0000B0u);
    EXPECT_EQ(ImageIndex(Item("M1")), I_IMAGENONE);
}

TEST_F(RealTree, ARowDrawnAgainShowsItsPictureAsItWas) {
    // The root's picture and a folder's shell icon both have soft, half-transparent edges.
    Store(1, "M0", "Games");
    views.BuildViews();
    ShowWindow(host, SW_SHOWNOACTIVATE);
    MakeAllPictures();
    UpdateWindow(control);
    // The rows as the window shows them, taken from the window itself.
    const auto shown = [&] {
        RECT client;
        GetClientRect(control, &client);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.right) * client.bottom);
        HDC window = GetDC(control);
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) pixels[static_cast<std::size_t>(y) * client.right + x] = GetPixel(window, x, y);
        }
        ReleaseDC(control, window);
        return pixels;
    };
    const std::vector<std::uint32_t> before = shown();
    for (int repaint = 0; repaint < 6; ++repaint) {
        treeMirror.RepaintRow(tree.Find("M0"));
        treeMirror.RepaintRow(tree.Find("M1"));
        UpdateWindow(control);
    }
    EXPECT_TRUE(shown() == before) << "the pictures' edges changed when their rows were drawn again";
}

// The control holds what can be shown: a collapsed branch goes in when it first opens, whoever
// opens it, and until then its parent shows the button that opens it.
TEST_F(RealTree, ACollapsedBranchGoesIntoTheControlWhenItFirstOpens) {
    Store(1, "M0", "Games");
    Store(2, "M1", "Chess");
    Store(3, "M2", "Openings");
    Store(4, "M0", "Music");
    Store(5, "M0", "Films");
    Store(6, "M5", "Westerns");
    views.BuildViews();
    const auto button = [&](const char* key) {
        TVITEMW data{};
        data.mask = TVIF_CHILDREN | TVIF_HANDLE;
        data.hItem = Item(key);
        EXPECT_TRUE(TreeView_GetItem(control, &data)) << key;
        return data.cChildren != 0;
    };
    EXPECT_EQ(TreeView_GetCount(control), 4u) << "the root and the top level";
    EXPECT_EQ(Item("M2"), nullptr);
    EXPECT_TRUE(button("M1"));
    EXPECT_FALSE(button("M4"));

    // Selected in the model, a node deep in a collapsed branch is put in and selected.
    tree.Select(tree.Find("M3"));
    ASSERT_NE(Item("M3"), nullptr);
    EXPECT_EQ(TreeView_GetSelection(control), Item("M3"));
    EXPECT_EQ(TreeView_GetParent(control, Item("M3")), Item("M2"));
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Chess", "Openings", "Music", "Films"));

    // A child added to a branch not yet opened shows only as its parent's button; a removed last
    // child takes the button with it.
    EXPECT_FALSE(button("M4"));
    views.AddMenu(Store(7, "M4", "Jazz"));
    EXPECT_NE(Item("M7"), nullptr) << "shown where it was added";
    tree.SetExpanded(tree.Find("M4"), false);
    tree.Remove(tree.Find("M6"));
    EXPECT_FALSE(button("M5"));
    EXPECT_TRUE(button("M4"));

    // Rebuilt, the tree starts over with the top level only.
    views.BuildViews();
    EXPECT_EQ(TreeView_GetCount(control), 4u);
    EXPECT_EQ(Item("M7"), nullptr);
    TreeView_Expand(control, Item("M4"), TVE_EXPAND);
    EXPECT_THAT(Texts(Children(Item("M4"))), ElementsAre("Jazz"));
    EXPECT_TRUE(tree.Node(tree.Find("M4")).expanded);
}

namespace {

// Counts the item changes the tree control is sent.
int gSetItems = 0;
WNDPROC gTreeProcedure = nullptr;
LRESULT CALLBACK CountSetItems(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TVM_SETITEMW) ++gSetItems;
    return CallWindowProcW(gTreeProcedure, hwnd, message, wParam, lParam);
}

}  // namespace

// Children added in one batch under a branch that has not opened set its button once, not once
// per child: the control takes every change to an item as a change to its rows, which for a
// parent of thousands of entries cost seconds.
TEST_F(RealTree, ABatchOfChildrenUnderAClosedBranchSetsItsButtonOnce) {
    Store(1, "M0", "Archive");
    views.BuildViews();
    ASSERT_NE(Item("M1"), nullptr);
    gSetItems = 0;
    gTreeProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountSetItems)));
    {
        TreeUpdate batch(tree);
        for (int i = 2; i <= 501; ++i) tree.Add(tree.Find("M1"), "M" + std::to_string(i), "Box", "");
    }
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gTreeProcedure));
    EXPECT_EQ(gSetItems, 1);
    EXPECT_EQ(Item("M2"), nullptr) << "the children wait for the branch to open";
    TreeView_Expand(control, Item("M1"), TVE_EXPAND);
    EXPECT_EQ(Texts(Children(Item("M1"))).size(), 500u);
}

// A branch that opened keeps working as its children come and go: emptied and given a child
// again, expanded while empty and given its first, or filled under a branch not yet opened with
// expanded nodes (as a drag moves a branch), it shows what the model holds.
TEST_F(RealTree, ABranchOpenedOnceFollowsItsChildrenComingAndGoing) {
    Store(1, "M0", "Games");
    Store(2, "M1", "Chess");
    Store(3, "M0", "Music");
    Store(4, "M3", "Jazz");
    views.BuildViews();
    tree.SetExpanded(tree.Find("M1"), true);
    ASSERT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Chess", "Music"));
    tree.Remove(tree.Find("M2"));
    tree.Add(tree.Find("M1"), "M9", "Go", "");
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Go", "Music"));
    tree.SetExpanded(tree.Find("M1"), false);
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Music"));
    SendMessageW(control, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(control, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Go", "Music"));

    tree.Add(tree.Find("M9"), "M10", "Empty", "");
    tree.SetExpanded(tree.Find("M10"), true);
    tree.SetExpanded(tree.Find("M9"), true);
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Go", "Empty", "Music"));
    tree.Add(tree.Find("M10"), "M11", "Inner", "");
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Go", "Empty", "Inner", "Music"));

    // A branch of expanded nodes put under "Music", which has never opened: nothing of it is in
    // the control until it is shown, and then all of it opens as the model has it.
    const NodeId moved = tree.Add(tree.Find("M3"), "M20", "Moved", "");
    tree.SetExpanded(moved, true);
    const NodeId inner = tree.Add(moved, "M21", "Inside", "");
    tree.SetExpanded(inner, true);
    tree.Add(inner, "M22", "Deepest", "");
    EXPECT_EQ(Item("M20"), nullptr);
    tree.Select(tree.Find("M22"));
    EXPECT_EQ(TreeView_GetSelection(control), Item("M22"));
    EXPECT_THAT(VisibleRows(), ElementsAre("Main Menus", "Games", "Go", "Empty", "Inner", "Music", "Jazz", "Moved",
                                           "Inside", "Deepest"));
}
