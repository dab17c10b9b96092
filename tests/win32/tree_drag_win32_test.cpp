// The tree's drags on the real control: drops from other programs through the tree's registered
// drop target with a real data object, and the tree's own nodes dragged with the mouse.

#include <windows.h>

#include <functional>
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/drop_rules.h"
#include "editor/image_list_win32.h"
#include "editor/menu_views.h"
#include "editor/pictures_win32.h"
#include "editor/tree_drag.h"
#include "editor/tree_drag_win32.h"
#include "editor/tree_view_win32.h"
#include "model/menu_items.h"
#include "unit/fakes.h"
#include "win/ole_drop_data.h"
#include "win/text.h"
#include "win/windows_code_page.h"
#include "win/windows_file_system.h"
#include "win32/scratch_folder.h"
#include "win32/host_window.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The timer id the drag input is given at construction and that HostProcedure matches on WM_TIMER;
// both must agree, and any other host timer with this id would be taken for drag ticks.
constexpr UINT_PTR kTimer = 3;

// The window that holds the tree and hands its notifications on, as the main window does.
win::TreeViewMirror* gMirror = nullptr;
// Globals, because a window procedure carries no state of its own; SetUp sets both and TearDown
// clears them before destroying the host, so messages that arrive during destruction fall through
// to DefWindowProcW.
win::TreeDragInput* gDragInput = nullptr;

// The mirror sees every notification first; a TVN_BEGINDRAGW reaches the drag input only when the
// mirror does not claim it, and a handled begin-drag answers 0.
LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NOTIFY && gMirror) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        LRESULT result = 0;
        if (gMirror->HandleNotify(header, result)) return result;
        if (header.code == TVN_BEGINDRAGW && gDragInput) {
            // The cast holds because a TVN_BEGINDRAGW notification carries an NMTREEVIEWW whose
            // first member is this header.
            gDragInput->BeginDrag(reinterpret_cast<const NMTREEVIEWW&>(header));
            return 0;
        }
    }
    // Ticks are the drag's edge scrolling: each one is passed on while the pointer rests in an
    // edge zone, as the scrolling test below relies on.
    if (message == WM_TIMER && wParam == kTimer && gDragInput) {
        gDragInput->Tick();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The control is later moved to 300 by 400 inside this 320 by 420 host, so its whole client area
// lies on the host.
HWND CreateHost() { return CreateTestHost(L"TkDragTestHost", &HostProcedure, 320, 420); }

// Copies the bytes into a new movable block and returns nullptr when allocation fails; the caller
// owns the block.
HGLOBAL GlobalCopy(const void* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

// A data object of our own, as another program offers it: blocks of global memory by format.
class OfferedData final : public IDataObject {
public:
    // Blocks are kept in order of offering; offering one format twice leaves the first block the
    // one Find returns.
    void Offer(CLIPFORMAT format, std::string bytes) { blocks_.push_back({format, std::move(bytes)}); }
    void OfferText(const std::wstring& text) {
        // The count includes the terminating wide zero, two bytes per character: L"x" becomes 4
        // bytes.
        Offer(CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2));
    }
    void OfferFiles(const std::vector<std::wstring>& paths) {
        DROPFILES header{};
        // pFiles is the offset from the start of the block to the list, so the names begin right
        // after the header.
        header.pFiles = sizeof header;
        header.fWide = TRUE;
        std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
        for (const std::wstring& path : paths)
            bytes.append(reinterpret_cast<const char*>(path.c_str()), (path.size() + 1) * 2);
        // One more wide zero after the last name's own zero ends the list; one path "C:\a" gives
        // the header, 10 bytes of name and these 2.
        bytes.append(2, '\0');
        Offer(CF_HDROP, bytes);
    }
    // Starts at 1 for the test's own hold; tests compare against 1 after a drag to see that the
    // target released every reference it took.
    LONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    // Never deletes: each object is a local of its test, so the count is only watched, not acted
    // on.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&references)); }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Each call hands out a fresh copy with no release object, so the receiver frees the
        // block; a format not offered is refused with DV_E_FORMATETC.
        const Block* block = Find(*format);
        if (!block) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = GlobalCopy(block->bytes.data(), block->bytes.size());
        medium->pUnkForRelease = nullptr;
        // A failed copy is reported as out of memory rather than as a success with no block.
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Answers through the same Find as GetData, so asking and getting never disagree.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return Find(*format) ? S_OK : DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // The output's target device is cleared before the call is refused.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // With no enumerator the drop target has to ask for each format it wants by name.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    struct Block {
        CLIPFORMAT format;
        std::string bytes;
    };
    const Block* Find(const FORMATETC& format) const {
        // Only global-memory content is offered; any other medium or aspect is treated as not
        // offered at all.
        if (!(format.tymed & TYMED_HGLOBAL) || format.dwAspect != DVASPECT_CONTENT) return nullptr;
        for (const Block& block : blocks_)
            if (block.format == format.cfFormat) return &block;
        return nullptr;
    }
    std::vector<Block> blocks_;
};

// A wide file-group descriptor of one file with that name.
std::string WideDescriptor(const std::wstring& name) {
    // One descriptor; lstrcpynW cuts the name to MAX_PATH characters including its zero, and the
    // whole structure is returned as bytes.
    FILEGROUPDESCRIPTORW group{};
    group.cItems = 1;
    lstrcpynW(group.fgd[0].cFileName, name.c_str(), MAX_PATH);
    return std::string(reinterpret_cast<const char*>(&group), sizeof group);
}

// Members are built in declaration order, so the host exists before the mirror that takes it, the
// control handle comes from the built mirror, and the OLE session exists before the drop input.
struct RealTreeDrags : ::testing::Test {
    ScratchFolder folder;
    HWND host = CreateHost();
    win::WindowsFileSystem fs;
    win::WindowsCodePage codePage;
    win::WindowsPictureMaker maker{GetModuleHandleW(nullptr)};
    EntryPictureResolver resolver{fs, maker};
    TreeModel tree;
    std::shared_ptr<ImageList> images = std::make_shared<ImageList>();
    DocumentState document;
    MenuViews views{tree, images, document};
    win::ImageListMirror imageMirror{*images, maker};
    win::TreeViewMirror treeMirror{tree, imageMirror, host, 100};
    HWND control = treeMirror.Handle();
    FakePrompts prompts;
    win::OleSession ole;
    // Built with no logic because the drag is declared after it and takes it by reference; SetUp
    // closes the loop with SetLogic.
    win::TreeDragInput dragInput{host, kTimer, treeMirror, {}, nullptr};
    TreeDrag drag{views, dragInput, prompts};
    // The last argument is the base folder the resolved images are placed under, as the web-site
    // and folder expectations below show.
    OutsideDrop drop{views, drag, prompts, fs, codePage, "C:\\Program Files\\TovrinKits"};
    // The window runs a drop as one of its commands; while another one is running it refuses it.
    bool anotherCommandRunning = false;
    int dropsRunAsCommands = 0;
    // Stands in for the window's command runner: when another command runs it returns false
    // without calling run, otherwise it counts and runs the drop.
    win::TreeDropInput dropInput{treeMirror, drop, [this](const std::function<void()>& run) {
                                     if (anotherCommandRunning) return false;
                                     ++dropsRunAsCommands;
                                     run();
                                     return true;
                                 }};

    // The globals are set before any message can reach HostProcedure, the menu items exist before
    // Store adds to them, and the dirty flag is cleared last so building the views is not counted
    // as a change.
    void SetUp() override {
        ASSERT_TRUE(ole.Initialized());
        gMirror = &treeMirror;
        gDragInput = &dragInput;
        dragInput.SetLogic(drag);
        CreateMenuItems();
        views.SetPictureResolver(&resolver);
        views.SetMenuOwner(reinterpret_cast<std::uintptr_t>(host));
        MoveWindow(control, 0, 0, 300, 400, FALSE);
        // Shown without activation so items have rectangles and hit tests work while the focus
        // stays elsewhere.
        ShowWindow(host, SW_SHOWNOACTIVATE);
        // Keys follow ids, so this builds M1 "Folder" and M3 "Other" under M0, and M2 "Inside"
        // under M1.
        Store(1, "M0", "Folder");
        Store(2, "M1", "Inside");
        Store(3, "M0", "Other");
        views.BuildViews();
        // Expanding M1 makes M2 visible, so it has a row to point at.
        tree.SetExpanded(tree.Find("M1"), true);
        document.IsDirty = false;
    }
    void TearDown() override {
        gMirror = nullptr;
        gDragInput = nullptr;
        DestroyWindow(host);
    }

    // The key is "M" plus the id; a refused add ends this helper with a fatal failure, and later
    // steps of the test still run.
    void Store(int id, const std::string& parent, const std::string& caption) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = caption;
        entry->FilePath = "C:\\windows";
        ASSERT_TRUE(gMenuItems->AddMenu(entry));
    }
    // Maps a model key to its control item through the mirror.
    HTREEITEM Item(const std::string& key) { return treeMirror.ItemOf(tree.Find(key)); }
    std::vector<std::string> ChildTexts(const std::string& key) {
        std::vector<std::string> texts;
        // Only direct children: first child, then each next sibling.
        for (HTREEITEM item = TreeView_GetChild(control, Item(key)); item; item = TreeView_GetNextSibling(control, item)) {
            // Labels longer than 299 characters come back cut short.
            wchar_t buffer[300] = {};
            TVITEMW data{};
            data.mask = TVIF_TEXT | TVIF_HANDLE;
            data.hItem = item;
            data.pszText = buffer;
            data.cchTextMax = 300;
            TreeView_GetItem(control, &data);
            texts.push_back(win::Narrow(buffer));
        }
        return texts;
    }
    // The middle of a node's label, in the tree's client area.
    POINT ClientPointOf(const std::string& key) {
        RECT row{};
        const HTREEITEM item = Item(key);
        // TVM_GETITEMRECT takes the item handle in the first bytes of the RECT and overwrites them
        // with the rectangle; TRUE asks for the label alone.
        std::memcpy(&row, &item, sizeof item);  // the item goes in where the rectangle comes out
        EXPECT_TRUE(SendMessageW(control, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
        // Label from 20 to 60 across and 18 to 34 down gives the point (40, 26).
        return POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    }
    POINTL ScreenPointOf(const std::string& key) {
        POINT point = ClientPointOf(key);
        // The drop target's methods take screen coordinates, so the client point is converted.
        ClientToScreen(control, &point);
        return POINTL{point.x, point.y};
    }
    HTREEITEM ShownDropTarget() {
        HTREEITEM marked = TreeView_GetDropHilight(control);
        if (marked) return marked;
        // Wine's control marks a selected item by its state alone.
        for (const char* key : {"M0", "M1", "M2", "M3"}) {
            if (Item(key) && (TreeView_GetItemState(control, Item(key), TVIS_DROPHILITED) & TVIS_DROPHILITED))
                return Item(key);
        }
        return nullptr;
    }
    // Drags the data over a node and drops it there, through the registered drop target.
    DWORD DropOn(OfferedData& data, const std::string& key, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
        // The same sequence a drag from another program gives: enter, over, drop, each at the
        // node's label.
        IDropTarget* target = dropInput.Target();
        // Each call overwrites the effect with the one it chose, so the allowed set is put back
        // before every call; the value returned is the one Drop chose.
        DWORD effect = allowed;
        EXPECT_EQ(target->DragEnter(&data, MK_LBUTTON, ScreenPointOf(key), &effect), S_OK);
        effect = allowed;
        EXPECT_EQ(target->DragOver(MK_LBUTTON, ScreenPointOf(key), &effect), S_OK);
        // By the time of the drop the node under the pointer must be marked as the target.
        EXPECT_EQ(ShownDropTarget(), Item(key));
        effect = allowed;
        EXPECT_EQ(target->Drop(&data, 0, ScreenPointOf(key), &effect), S_OK);
        return effect;
    }
};

}  // namespace

TEST_F(RealTreeDrags, TheDropTargetIsRegisteredAndCountsItsReferences) {
    ASSERT_TRUE(dropInput.Registered());
    IDropTarget* target = dropInput.Target();
    IDropTarget* asked = nullptr;
    ASSERT_EQ(target->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&asked)), S_OK);
    EXPECT_EQ(asked, target);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(target->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // Preset to a non-null value to prove that a refused interface clears the out pointer.
    IDataObject* wrong = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);
    // AddRef returns the new count, and the matching Release must give one less.
    const ULONG held = asked->AddRef();
    EXPECT_EQ(asked->Release(), held - 1);
    // Gives back the two references the successful QueryInterface calls added.
    asked->Release();
    unknown->Release();
    // Registering the window again is refused: it has its target.
    EXPECT_EQ(RegisterDragDrop(control, target), DRAGDROP_E_ALREADYREGISTERED);

    // The data object is held during the drag and let go at its end.
    OfferedData data;
    data.OfferText(L"x");
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(&data, 0, ScreenPointOf("M3"), &effect);
    // During the drag the target holds the data object, so the count rises above the test's own
    // hold.
    EXPECT_GT(data.references, 1);
    target->DragLeave();
    EXPECT_EQ(data.references, 1);
    // Leaving must also clear the drop mark and end the drag's outside state.
    EXPECT_EQ(ShownDropTarget(), nullptr);
    EXPECT_FALSE(drag.ExternalDrag());
}

TEST_F(RealTreeDrags, DroppedFilesWithWideNamesBecomeEntriesUnderTheNode) {
    // The first path is a folder that really exists, so its entry becomes a folder (FileType 1);
    // the other two do not exist.
    const std::string inside = folder.Path("Projekte \xC3\x9C\xC3\xA4 \xE4\xB8\xAD\xE6\x96\x87");
    CreateDirectoryW(win::Widen(inside).c_str(), nullptr);
    OfferedData data;
    data.OfferFiles({win::Widen(inside), L"C:\\Work\\Bericht \u00DCbersicht.lnk", L"C:\\Work\\\u65E5\u672C.txt"});
    // Copy is reported even though a move was allowed too.
    EXPECT_EQ(DropOn(data, "M3"), static_cast<DWORD>(DROPEFFECT_COPY));

    // New entries are appended in list order and keyed M4, M5, M6; the shortcut's caption loses
    // its extension, the text file keeps its own.
    EXPECT_THAT(ChildTexts("M3"), ElementsAre("Projekte \xC3\x9C\xC3\xA4 \xE4\xB8\xAD\xE6\x96\x87",
                                              "Bericht \xC3\x9C" "bersicht", "\xE6\x97\xA5\xE6\x9C\xAC.txt"));
    const MenuItemPtr first = gMenuItems->MenuItem("M4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FilePath, inside);
    EXPECT_EQ(first->FileType, 1);
    EXPECT_EQ(first->Parant_Menu, "M3");
    EXPECT_EQ(gMenuItems->MenuItem("M5")->FilePath, "C:\\Work\\Bericht \xC3\x9C" "bersicht.lnk");
    EXPECT_EQ(gMenuItems->MenuItem("M6")->FileType, 0);
    // The last entry added becomes the selection.
    EXPECT_EQ(TreeView_GetSelection(control), Item("M6"));
    EXPECT_EQ(ShownDropTarget(), nullptr);
    EXPECT_TRUE(document.IsDirty);
    // The count is back to the test's own hold: the drop released the data object.
    EXPECT_EQ(data.references, 1);
}

TEST_F(RealTreeDrags, ADropUnderAnotherCommandsDialogAddsNothing) {
    OfferedData data;
    data.OfferFiles({L"C:\\Work\\Report.txt"});
    anotherCommandRunning = true;
    // A refused drop reports no effect, leaves no mark and does not dirty the document.
    EXPECT_EQ(DropOn(data, "M3"), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_THAT(ChildTexts("M3"), ElementsAre());
    EXPECT_EQ(ShownDropTarget(), nullptr);
    EXPECT_FALSE(document.IsDirty);
    EXPECT_EQ(dropsRunAsCommands, 0);

    anotherCommandRunning = false;
    // The same data dropped again once nothing else runs goes through as one command.
    EXPECT_EQ(DropOn(data, "M3"), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_THAT(ChildTexts("M3"), ElementsAre("Report.txt"));
    EXPECT_EQ(dropsRunAsCommands, 1);
}

TEST_F(RealTreeDrags, ALinkAndTextBecomeAWebSiteAndAFolder) {
    OfferedData link;
    link.OfferText(L"https://example.com/week");
    // The link comes in three formats; the descriptor's name, without its extension, becomes the
    // caption.
    link.Offer(win::RegisterDropFormat(win::kUrlFormat), "https://example.com/week");
    link.Offer(win::RegisterDropFormat(win::kDescriptorFormatWide), WideDescriptor(L"Wochenplan \u00FC.url"));
    EXPECT_EQ(DropOn(link, "M2"), static_cast<DWORD>(DROPEFFECT_COPY));

    OfferedData text;
    // The length is given because the literal holds its terminating zero inside the 15 bytes.
    text.Offer(CF_TEXT, std::string("C:\\Work\\Notes\\\0", 15));
    prompts.answer = true;
    // Copy is not among the allowed effects here, so the text drop reports a link.
    EXPECT_EQ(DropOn(text, "M2", DROPEFFECT_LINK | DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_LINK));

    EXPECT_THAT(ChildTexts("M2"), ElementsAre("Wochenplan \xC3\xBC", "Notes"));
    EXPECT_EQ(gMenuItems->MenuItem("M4")->FileType, 2);
    EXPECT_EQ(gMenuItems->MenuItem("M4")->FilePath, "https://example.com/week");
    // A web site gets an image under the Images folder of the base folder, a folder entry one
    // directly under it.
    EXPECT_EQ(gMenuItems->MenuItem("M4")->Image, "C:\\Program Files\\TovrinKits\\Images\\web.bmp");
    EXPECT_EQ(gMenuItems->MenuItem("M5")->FilePath, "C:\\Work\\Notes\\");
    EXPECT_EQ(gMenuItems->MenuItem("M5")->Image, "C:\\Program Files\\TovrinKits\\folder01.bmp");

    // Answered No: nothing is added, and the source is told nothing was done.
    prompts.answer = false;
    // With the prompt answered No the count stays at the two entries added above.
    EXPECT_EQ(DropOn(text, "M2"), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(ChildTexts("M2").size(), 2u);
}

TEST_F(RealTreeDrags, AMoveIsNeverReportedAndUnusableDataDropsNothing) {
    OfferedData text;
    text.OfferText(L"C:\\x");
    DWORD effect = DROPEFFECT_MOVE;
    // Only a move is allowed, and a move is never reported, so the drag is refused at entry.
    dropInput.Target()->DragEnter(&text, 0, ScreenPointOf("M1"), &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    dropInput.Target()->DragLeave();

    // A file list whose names run past its block, and one whose list starts outside it.
    OfferedData broken;
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    // Eight bytes are four wide characters with no zero after them, so the list never ends inside
    // the block.
    bytes += std::string("C\0:\0\\\0x\0", 8);  // no end
    broken.Offer(CF_HDROP, bytes);
    EXPECT_EQ(DropOn(broken, "M1"), static_cast<DWORD>(DROPEFFECT_NONE));
    // The list's offset now lies far past the block, which holds only the header and 8 bytes.
    header.pFiles = 4000;
    OfferedData outside;
    outside.Offer(CF_HDROP, std::string(reinterpret_cast<const char*>(&header), sizeof header) + std::string(8, '\0'));
    EXPECT_EQ(DropOn(outside, "M1"), static_cast<DWORD>(DROPEFFECT_NONE));
    // Neither broken list added anything under M1.
    EXPECT_THAT(ChildTexts("M1"), ElementsAre("Inside"));
    EXPECT_FALSE(document.IsDirty);
}

// The file list read in one pass gives what the shell would: names in the system code page come
// out as UTF-8, an empty list as no names, and a list without its last zero as nothing.
TEST(ReadFileDrop, NamesInBothFormsAndListsThatDoNotEnd) {
    // Each case is a raw list after a DROPFILES header, with the names expected or nullopt when
    // the list is rejected.
    struct Case {
        const char* name;
        bool wide;
        std::string list;
        std::optional<std::vector<std::string>> expected;
    };
    const auto wide = [](const std::wstring& text) {
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    // The counts are exact: 20 bytes are two names with their zeros and the list's final zero, 11
    // wide characters likewise; "empty" is one wide zero and gives an empty list, not a rejection,
    // while a missing final zero or a lone trailing byte is rejected.
    const Case cases[] = {
        {"code page", false, std::string("C:\\Caf\xE9\\a.txt\0D:\\b\0\0", 20),
         std::vector<std::string>{"C:\\Caf\xC3\xA9\\a.txt", "D:\\b"}},
        {"wide", true, wide(std::wstring(L"C:\\\u65E5\0D:\\x\0\0", 11)),
         std::vector<std::string>{"C:\\\xE6\x97\xA5", "D:\\x"}},
        {"empty", true, std::string(2, '\0'), std::vector<std::string>{}},
        {"no last zero", false, std::string("C:\\a\0D:\\b\0", 10), std::nullopt},
        {"half a wide zero", true, wide(std::wstring(L"C:\\a\0", 5)) + std::string(1, '\0'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DROPFILES header{};
        header.pFiles = sizeof header;
        header.fWide = c.wide;
        const std::string bytes = std::string(reinterpret_cast<const char*>(&header), sizeof header) + c.list;
        HGLOBAL block = GlobalCopy(bytes.data(), bytes.size());
        ASSERT_NE(block, nullptr);
        // The reader is given the block and the size of what was written into it.
        EXPECT_EQ(win::ReadFileDrop(block, bytes.size()), c.expected);
        GlobalFree(block);
    }
}

namespace {

// The tree's own drag, as the mouse gives it: the control sees the pointer move away from the
// press (a move waiting in the queue when the button goes down) and begins the drag.
struct RealMouseDrag : RealTreeDrags {
    // The move must be queued before the button-down is sent: the control's drag detection runs
    // inside the button-down and finds it there.
    void Press(const std::string& key) {
        const POINT at = ClientPointOf(key);
        PostMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 30, at.y + 10));
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    // Sent, not posted, so the control has handled each one before the call returns.
    void MoveTo(POINT at) { SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y)); }
    void Release(POINT at) { SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y)); }
};

}  // namespace

TEST_F(RealMouseDrag, ANodeDraggedOntoAnotherMovesThere) {
    Press("M1");
    // The begin-drag notification reached the drag input, which now holds the mouse capture on the
    // control.
    ASSERT_TRUE(dragInput.Dragging());
    EXPECT_EQ(GetCapture(), control);
    MoveTo(ClientPointOf("M3"));
    EXPECT_EQ(ShownDropTarget(), Item("M3"));
    Release(ClientPointOf("M3"));

    EXPECT_FALSE(dragInput.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // Dropping M1 on M3 moves it with its child: M0 keeps only Other, M3 holds Folder, and Inside
    // stays under it.
    EXPECT_THAT(ChildTexts("M0"), ElementsAre("Other"));
    EXPECT_THAT(ChildTexts("M3"), ElementsAre("Folder"));
    EXPECT_THAT(ChildTexts("M1"), ElementsAre("Inside"));
    EXPECT_EQ(TreeView_GetSelection(control), Item("M1"));
    EXPECT_EQ(ShownDropTarget(), nullptr);
    // In the store the moved entry now comes after its new parent.
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M3", "M1", "M2"));
    EXPECT_TRUE(document.IsDirty);
}

TEST_F(RealMouseDrag, ADragEndedAnywhereElseLeavesNothingBehind) {
    struct Ending {
        const char* name;
        void (*end)(RealMouseDrag&);
    };
    // Each ending must bring the drag back to the same clean state, so one list covers all three.
    const Ending endings[] = {
        {"released outside the tree", [](RealMouseDrag& t) { t.Release(POINT{-40, -40}); }},
        {"Esc", [](RealMouseDrag& t) { SendMessageW(t.control, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"the pointer taken away", [](RealMouseDrag& t) { SetCapture(t.host); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Press("M1");
        ASSERT_TRUE(dragInput.Dragging());
        // A point 5 pixels from the top lies in the upper edge zone: the drag turns to scrolling
        // up and starts its timer.
        MoveTo(POINT{ClientPointOf("M3").x, 5});  // in the upper edge zone
        ASSERT_EQ(drag.ScrollDirection(), -1);
        ASSERT_TRUE(drag.TimerEnabled());
        ending.end(*this);
        // Clears any capture an ending left, such as the host's in the third case, so the next
        // pass starts clean.
        ReleaseCapture();
        EXPECT_FALSE(dragInput.Dragging());
        EXPECT_EQ(ShownDropTarget(), nullptr);
        EXPECT_EQ(drag.DragNode(), kNoNode);
        EXPECT_EQ(drag.ScrollDirection(), 0);
        EXPECT_FALSE(drag.TimerEnabled());
        // Nothing moved: M0's children are unchanged and the document stays clean.
        EXPECT_THAT(ChildTexts("M0"), ElementsAre("Folder", "Other"));
        EXPECT_FALSE(document.IsDirty);
    }
}

TEST_F(RealMouseDrag, NearTheTopEdgeTheTimerScrollsTheTreeUpLineByLine) {
    // Fifty more entries, M10 to M59, make the tree taller than the control so it can scroll.
    for (int id = 10; id < 60; ++id) Store(id, "M0", "Entry " + std::to_string(id));
    views.BuildViews();
    // Scrolling to the last entry leaves the top rows out of view.
    TreeView_EnsureVisible(control, Item("M59"));
    const auto firstShown = [&] { return TreeView_GetFirstVisible(control); };
    const HTREEITEM before = firstShown();
    ASSERT_NE(before, Item("M0")) << "the tree is scrolled down";
    // The second visible row is pressed, so the line scrolled into view above the first can be
    // checked.
    const HTREEITEM pressed = TreeView_GetNextVisible(control, before);
    const std::string key = tree.Node(treeMirror.NodeOf(pressed)).key;

    Press(key);
    ASSERT_TRUE(dragInput.Dragging());
    POINT edge{ClientPointOf(key).x, 3};
    // The pointer itself goes there too: the moves the system reports while messages are pumped
    // below then say the same.
    POINT screen = edge;
    ClientToScreen(control, &screen);
    SetCursorPos(screen.x, screen.y);
    MoveTo(edge);
    ASSERT_EQ(drag.ScrollDirection(), -1);
    // The main window's timer ticks every 100 ms; each tick scrolls one line. Looked at after every
    // message, so that the first tick's line is seen however busy the machine is.
    MSG message;
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the 3000 ms limit right across a tick-count wraparound; the loop
    // stops at the first change of the top row.
    while (firstShown() == before && GetTickCount() - start < 3000) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        } else {
            Sleep(5);
        }
    }
    // Exactly one line scrolled: the new top row is the one just above the old.
    EXPECT_EQ(firstShown(), TreeView_GetPrevVisible(control, before));
    // Released outside the tree to end the drag, which must stop the timer.
    Release(POINT{-40, -40});
    EXPECT_FALSE(drag.TimerEnabled());
}
