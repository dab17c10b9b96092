// The item details dialog as the program makes it from its resources, driven through its real
// controls and the platform's pickers, over the real tree view and image list.

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/dialog_launcher_win32.h"
#include "editor/image_list_win32.h"
#include "editor/item_dialog_resources.h"
#include "editor/item_dialog_win32.h"
#include "editor/picture_workers_win32.h"
#include "editor/menu_views.h"
#include "editor/pictures_win32.h"
#include "editor/tree_view_win32.h"
#include "editor/window_placement_win32.h"
#include "unit/fakes.h"
#include "win/program_folder.h"
#include "win/text.h"
#include "win/windows_file_system.h"
#include "win32/dialog_driver.h"
#include "win32/scratch_folder.h"
#include "win32/host_window.h"

using ::testing::ElementsAre;

namespace {

// The title the launcher is given; the picker and message-box checks below expect to see it.
constexpr char kTitle[] = "Tovrin Kits 1.0";

// The host needs no behaviour of its own; it is only an owner and parent for the dialog and the
// tree view.
LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateHost() { return CreateTestHost(L"TkItemDialogTestHost", &HostProcedure, 400, 400); }

// Text longer than 511 characters is cut off, which is ample for the captions and paths checked
// here.
std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return win::Narrow(text);
}

// The main window's side as the dialog sees it, over the test's host window.
class HostWindow final : public DispatchWindow {
public:
    // The placement object works on the real host window, so saving placement on close writes real
    // sizes to the settings.
    explicit HostWindow(HWND host) : placement_(host) {}
    // The launcher sets and clears dialogOpen through SetDialogOpen, and the tests read it to see
    // whether a dialog counts as open.
    bool keepOnTop = false, dialogOpen = false;
    bool KeepOnTop() const override { return keepOnTop; }
    bool DialogOpen() const override { return dialogOpen; }
    void SetDialogOpen(bool open) override { dialogOpen = open; }
    // The show, restore and unload calls are no-ops, because these tests check only the dialog and
    // its settings.
    void SetHandedOff(bool) override {}
    void ShowWindowAsIs() override {}
    void ShowWindowNormal() override {}
    void ShowOwn() override {}
    void RestoreWindow() override {}
    void UnloadWindow() override {}
    PlacementWindow& PlacementOfWindow() override { return placement_; }

private:
    win::WindowPlacementOf placement_;
};

// A 24-bit BMP of one colour.
void WriteSolidBmp(const std::string& path, int side, std::uint32_t rgb) {
    // Each row of pixels is rounded up to a multiple of 4 bytes. For example, side 20 gives 60
    // bytes, which is already a multiple, while side 3 gives 9 rounded up to 12.
    const int rowBytes = (side * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header, and the pixel rows
    // follow them.
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(rowBytes) * side);
    // Writes v as four little-endian bytes, which is the order the BMP headers use.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(side));
    // A positive height makes the rows bottom-up; with one colour the order does not matter.
    put32(22, static_cast<std::uint32_t>(side));
    file[26] = 1;
    // Sets 1 plane and 24 bits per pixel; compression and the remaining fields stay zero from the
    // vector's initialisation.
    file[28] = 24;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y) * rowBytes + x * 3;
            // Pixels are stored blue, green, red, so 0xFF0000 puts 0xFF into the third byte of
            // each pixel.
            file[at] = static_cast<unsigned char>(rgb);
            file[at + 1] = static_cast<unsigned char>(rgb >> 8);
            file[at + 2] = static_cast<unsigned char>(rgb >> 16);
        }
    // The path is widened so that non-ASCII scratch paths open correctly.
    std::ofstream(win::Widen(path).c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// Builds the real stack the dialog works over, in declaration order: tree, image list and views,
// then their native mirrors on the host, then the launcher.
struct RealItemDialog : ::testing::Test {
    ScratchFolder folder;
    // A fresh host is made for each test and destroyed in TearDown, which takes its child tree
    // view with it.
    HWND host = CreateHost();
    win::WindowsFileSystem fs;
    win::WindowsPictureMaker maker{GetModuleHandleW(nullptr)};
    EntryPictureResolver resolver{fs, maker};
    TreeModel tree;
    std::shared_ptr<ImageList> images = std::make_shared<ImageList>();
    DocumentState document;
    MenuViews views{tree, images, document};
    win::ImageListMirror imageMirror{*images, maker};
    win::TreeViewMirror treeMirror{tree, imageMirror, host, 100};
    HostWindow window{host};
    FakeSettingsStore settings;
    // The launcher is given this module's handle, which holds the dialog template; the kernel32
    // test swaps that handle out.
    win::WindowsDialogLauncher launcher{win::DialogParts{GetModuleHandleW(nullptr), host, views, window, settings,
                                                         fs, win::ProgramFolder(), [] { return std::string(kTitle); }}};

    // Menu items must exist before the views are built, and the resolver and owner must be set
    // before BuildViews uses them.
    void SetUp() override {
        CreateMenuItems();
        views.SetPictureResolver(&resolver);
        views.SetMenuOwner(reinterpret_cast<std::uintptr_t>(host));
        views.BuildViews();
    }
    void TearDown() override { DestroyWindow(host); }

    // The cast relies on the launcher's dialogs being ItemDialogWindow; on failure made is null,
    // and the EXPECT reports it.
    std::unique_ptr<win::ItemDialogWindow> NewDialog() {
        std::unique_ptr<ItemDialog> made = launcher.NewItemDialog();
        EXPECT_NE(made, nullptr);
        return std::unique_ptr<win::ItemDialogWindow>(static_cast<win::ItemDialogWindow*>(made.release()));
    }
    // Keys are "M" plus the id, so Store(1, ...) makes "M1". The entry goes into gMenuItems and
    // into the views, as a real add would.
    MenuItemPtr Store(int id, const std::string& parent, const std::string& caption, int fileType,
                      const std::string& target, const std::string& picture = {}) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = caption;
        entry->FilePath = target;
        entry->Image = picture;
        entry->FileType = fileType;
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        views.AddMenu(entry);
        return entry;
    }
    // Shows the dialog modal and runs the steps in it; the last step closes it.
    void ShowAndRun(win::ItemDialogWindow& dialog, std::vector<Script::Step> steps) {
        Script script(std::move(steps));
        // If the steps stall, the timeout destroys the dialog so that ShowModal still returns;
        // Finished then reports the stall.
        script.onTimeout = [&dialog] { DestroyWindow(dialog.Handle()); };
        // The script's steps run from this modal loop, and the last step closes the dialog.
        dialog.ShowModal();
        EXPECT_TRUE(script.Finished());
    }
    HWND TreeControl() const { return treeMirror.Handle(); }
    // Reads the text into a 256-character buffer, so longer captions would be cut off.
    std::string TreeText(HTREEITEM item) {
        wchar_t buffer[256] = {};
        TVITEMW data{};
        data.mask = TVIF_TEXT | TVIF_HANDLE;
        data.hItem = item;
        data.pszText = buffer;
        data.cchTextMax = 256;
        TreeView_GetItem(TreeControl(), &data);
        return win::Narrow(buffer);
    }
    // Lists only the direct children of parent, in tree order.
    std::vector<std::string> TreeChildren(HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM item = TreeView_GetChild(TreeControl(), parent); item;
             item = TreeView_GetNextSibling(TreeControl(), item))
            texts.push_back(TreeText(item));
        return texts;
    }
    // The top left pixel of an entry's picture as the tree's image list draws it, once it is made.
    std::uint32_t DrawnCorner(const std::string& key) {
        (void)imageMirror.IndexForDisplay(key);
        // Loops while MakeQueued reports true, for at most 20 seconds, so the asked-for picture is
        // made before the index is read again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (imageMirror.MakeQueued(std::chrono::milliseconds(100)) && std::chrono::steady_clock::now() < deadline) {}
        // The index is read again because it can change once the picture has been made.
        const int index = imageMirror.IndexForDisplay(key);
        BITMAPINFO info{};
        // A 16 x 16, 32-bit DIB; the negative height makes it top-down, so bits[0] is the top-left
        // pixel.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::uint32_t* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // This marker colour shows wherever the drawn picture is transparent. That is how the
        // generic globe is told apart from the opaque web picture.
        for (int i = 0; i < 256; ++i) bits[i] = 0x00123456;  // shows through where the picture is clear
        ImageList_Draw(imageMirror.Handle(), index, dc, 0, 0, ILD_NORMAL);
        // Flushes GDI's pending drawing so that the bits hold the finished image before they are
        // read.
        GdiFlush();
        // The top byte is masked off, which leaves only the RGB value to compare.
        const std::uint32_t corner = bits[0] & 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return corner;
    }
    // Returns "(none)" when the launcher menu has no item for the key.
    std::string LauncherCaption(const std::string& key) {
        PopupMenu& menu = *views.LauncherMenu();
        const PopupMenuItem* item = menu.Item(menu.IndexForKey(key));
        return item ? item->caption : std::string("(none)");
    }
};

// Returns the item's text, then "#", then its image index, so the text and the picture can be
// checked in one comparison.
std::string KindText(HWND list, int index) {
    wchar_t text[128] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(list, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return win::Narrow(text) + "#" + std::to_string(item.iImage);
}

}  // namespace

TEST_F(RealItemDialog, IsMadeFromTheTemplateWithItsControlsInOrder) {
    auto dialog = NewDialog();
    HWND hwnd = dialog->Handle();
    ASSERT_NE(hwnd, nullptr);
    // Making the dialog loads it hidden but already marks it open on the host.
    EXPECT_FALSE(IsWindowVisible(hwnd));  // loaded, not yet shown
    EXPECT_TRUE(window.dialogOpen);
    EXPECT_EQ(TextOf(hwnd), "Menu Details");
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), host);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // The dialog has a fixed size: no minimize box, no maximize box and no sizing frame.
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

    LOGFONTW font{}, heading{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, IDC_ITEM_HEADING, WM_GETFONT, 0, 0)), sizeof heading,
               &heading);
    EXPECT_EQ(win::Narrow(font.lfFaceName), "Tahoma");
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_HEADING)), "Details");
    EXPECT_GE(heading.lfWeight, FW_BOLD);

    // The kind list: a ComboBoxEx drop-down list with its three pictures.
    HWND list = GetDlgItem(hwnd, IDC_ITEM_KIND);
    wchar_t className[32] = {};
    GetClassNameW(list, className, 32);
    EXPECT_EQ(win::Narrow(className), "ComboBoxEx32");
    // The two low style bits hold the combo box type.
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
    // Each kind's text is padded to 72 characters: " Folder" is 7 plus 65 spaces, " File" is 5
    // plus 67, and " Website" is 8 plus 64.
    EXPECT_EQ(KindText(list, 0), " Folder" + std::string(65, ' ') + "#0");
    EXPECT_EQ(KindText(list, 1), " File" + std::string(67, ' ') + "#1");
    EXPECT_EQ(KindText(list, 2), " Website" + std::string(64, ' ') + "#2");
    auto pictures = reinterpret_cast<HIMAGELIST>(SendMessageW(list, CBEM_GETIMAGELIST, 0, 0));
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(pictures), 3);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(pictures, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);

    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH_LABEL)), "Folder");
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDOK)), "&Ok");
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDCANCEL)), "&Cancel");
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_DELETE_IMAGE)), "Clear Image");
    // OK is the default button, so Enter presses it.
    EXPECT_EQ(SendMessageW(hwnd, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

    // The preview: a square with a thin border.
    HWND preview = GetDlgItem(hwnd, IDC_ITEM_ICON);
    RECT bounds{};
    GetWindowRect(preview, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, bounds.bottom - bounds.top);
    EXPECT_GE(bounds.right - bounds.left, 32);

    // The tab order follows the controls' order.
    std::vector<int> order;
    HWND control = GetDlgItem(hwnd, IDC_ITEM_CAPTION);
    // Follows the tab order for eight steps from the caption box, one step for each expected
    // control.
    for (int i = 0; i < 8; ++i) {
        order.push_back(GetDlgCtrlID(control));
        control = GetNextDlgTabItem(hwnd, control, FALSE);
    }
    EXPECT_THAT(order, ElementsAre(IDC_ITEM_CAPTION, IDC_ITEM_KIND, IDC_ITEM_PATH, IDC_ITEM_BROWSE_FILE,
                                   IDC_ITEM_BROWSE, IDC_ITEM_DELETE_IMAGE, IDOK, IDCANCEL));
}

// Without its template (a module that does not hold it) no dialog can be made: the command finds
// none and does nothing, and no dialog counts as open.
TEST_F(RealItemDialog, WithoutItsTemplateNoDialogIsMadeAndNoneCountsAsOpen) {
    // kernel32 does not hold the dialog template, so making the dialog fails.
    win::WindowsDialogLauncher bare{win::DialogParts{GetModuleHandleW(L"kernel32.dll"), host, views, window, settings,
                                                     fs, win::ProgramFolder(), [] { return std::string(kTitle); }}};
    EXPECT_EQ(bare.NewItemDialog(), nullptr);
    EXPECT_FALSE(window.dialogOpen);
}

// An add, as the user does it: a caption typed, Website picked, an address typed, OK.
TEST_F(RealItemDialog, OkOnAnAddPutsTheEntryIntoTreeImageListAndLauncherMenu) {
    // M1 is a folder under M0; the add below puts its new entry under it, and the new entry takes
    // the next key, M2.
    Store(1, "M0", "Web sites", 0, "C:\\windows");
    auto dialog = NewDialog();
    dialog->SetParentKey("M1");
    HWND hwnd = dialog->Handle();
    std::string shownLabel;
    bool buttonShown = true;
    ShowAndRun(*dialog, {
        {[&] { return IsWindowVisible(hwnd) != FALSE; },
         [&] {
             // The accented letters check the wide-to-UTF-8 round trip, which the caption
             // assertions below compare as UTF-8 bytes.
             SetDlgItemTextW(hwnd, IDC_ITEM_CAPTION, L"Wine \u00e9t\u00e9");
             // Index 2 is Website, which relabels the path box "URL" and hides the file button.
             PickKind(hwnd, 2);
             SetDlgItemTextW(hwnd, IDC_ITEM_PATH, L"https://www.winehq.org/");
             shownLabel = TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH_LABEL));
             buttonShown = IsWindowVisible(GetDlgItem(hwnd, IDC_ITEM_BROWSE_FILE)) != FALSE;
             Click(hwnd, IDOK);
         }},
    });
    EXPECT_EQ(shownLabel, "URL");
    EXPECT_FALSE(buttonShown);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(window.dialogOpen);
    // The program's globe lies beside the program, and the preview showed it.
    EXPECT_EQ(dialog->PreviewPicture().width, 32);

    const MenuItemPtr added = gMenuItems->MenuItem("M2");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Caption, "Wine \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(added->FilePath, "https://www.winehq.org/");
    EXPECT_EQ(added->FileType, 2);
    EXPECT_EQ(added->Image, win::ProgramFolder() + "\\Images\\web.bmp");
    EXPECT_EQ(added->Parant_Menu, "M1");
    const HTREEITEM root = TreeView_GetRoot(TreeControl());
    const HTREEITEM webSites = TreeView_GetChild(TreeControl(), root);
    EXPECT_THAT(TreeChildren(webSites), ElementsAre("Wine \xc3\xa9t\xc3\xa9"));
    // The image list shows the program's globe picture for it: a 24-bit picture, opaque white at its
    // corner (the generic globe that stands in for a missing picture is transparent there).
    EXPECT_EQ(images->Get(images->Find("M2")).source.picture, added->Image);
    // Opaque white at the corner shows the 24-bit web picture and not the transparent generic
    // globe.
    EXPECT_EQ(DrawnCorner("M2"), 0xFFFFFFu);
    EXPECT_EQ(LauncherCaption("M2"), "Wine \xc3\xa9t\xc3\xa9");
    // The closing steps stored the owner's placement.
    EXPECT_NE(settings.ReadSetting("Tovrinkits", "WinPos", "Width", ""), "");
}

// An edit shows the entry's fields; OK changes it in place everywhere, and Esc changes nothing.
TEST_F(RealItemDialog, AnEditShowsTheEntryAndOkChangesItEverywhere) {
    Store(1, "M0", "Notes", 1, "C:\\windows\\win.ini");
    auto dialog = NewDialog();
    ASSERT_TRUE(dialog->LoadItem("M1"));
    HWND hwnd = dialog->Handle();
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_CAPTION)), "Notes");
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH)), "C:\\windows\\win.ini");
    // Index 1 is File, matching FileType 1 of the stored entry.
    EXPECT_EQ(SendDlgItemMessageW(hwnd, IDC_ITEM_KIND, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH_LABEL)), "File");
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(hwnd, IDC_ITEM_BROWSE_FILE), GWL_STYLE) & WS_VISIBLE);
    // No picture of its own: the preview shows the target's icon.
    EXPECT_EQ(dialog->PreviewPicture().width, 16);

    ShowAndRun(*dialog, {
        {[&] { return IsWindowVisible(hwnd) != FALSE; },
         [&] {
             SetDlgItemTextW(hwnd, IDC_ITEM_CAPTION, L"Windows settings");
             Click(hwnd, IDOK);
         }},
    });
    const MenuItemPtr edited = gMenuItems->MenuItem("M1");
    EXPECT_EQ(edited->Caption, "Windows settings");
    // The edit keeps the old caption alongside the new one.
    EXPECT_EQ(edited->OldCaption, "Notes");
    EXPECT_EQ(edited->Image, "");
    EXPECT_THAT(TreeChildren(TreeView_GetRoot(TreeControl())), ElementsAre("Windows settings"));
    EXPECT_EQ(LauncherCaption("M1"), "Windows settings");

    auto again = NewDialog();
    ASSERT_TRUE(again->LoadItem("M1"));
    HWND second = again->Handle();
    ShowAndRun(*again, {
        {[&] { return IsWindowVisible(second) != FALSE; },
         [&] {
             // This text must be thrown away, because Esc cancels the dialog.
             SetDlgItemTextW(second, IDC_ITEM_CAPTION, L"Not kept");
             // Esc, as the keyboard gives it to the dialog.
             PostMessageW(GetDlgItem(second, IDC_ITEM_CAPTION), WM_KEYDOWN, VK_ESCAPE, 0);
         }},
    });
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_EQ(gMenuItems->MenuItem("M1")->Caption, "Windows settings");
}

TEST_F(RealItemDialog, AnEntryThatIsGoneIsReportedAndTheDialogIsNotShown) {
    auto dialog = NewDialog();
    HWND hwnd = dialog->Handle();
    // The script is made before LoadItem because LoadItem shows its message box modally. The step
    // then answers the box from inside that modal loop.
    Script script({
        {[&] { return PickerOwnedBy(host) != nullptr; },
         [&] {
             HWND box = PickerOwnedBy(host);
             EXPECT_EQ(TextOf(box), kTitle);
             PostMessageW(box, WM_COMMAND, IDOK, 0);
         }},
    });
    // M42 was never stored, so the load fails after the box is answered.
    EXPECT_FALSE(dialog->LoadItem("M42"));
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(window.dialogOpen);
}

// The path button with File opens the common Open dialog; a file chosen there lands in the path box,
// a cancel leaves it as it was.
TEST_F(RealItemDialog, TheFilePickerCanBeCancelledOrAnswered) {
    const std::string chosen = folder.Path("chosen file.txt");
    std::ofstream(win::Widen(chosen).c_str()) << "x";
    auto dialog = NewDialog();
    HWND hwnd = dialog->Handle();
    std::string pickerTitle, afterCancel;
    ShowAndRun(*dialog, {
        {[&] { return IsWindowVisible(hwnd) != FALSE; },
         [&] {
             PickKind(hwnd, 1);
             // With the path set to the folder, the Open dialog starts there; after a cancel the
             // path box must still hold it.
             SetDlgItemTextW(hwnd, IDC_ITEM_PATH, win::Widen(folder.Path()).c_str());
             Click(hwnd, IDC_ITEM_BROWSE_FILE);
         }},
        {[&] { return PickerOwnedBy(hwnd) != nullptr; },
         [&] {
             pickerTitle = TextOf(PickerOwnedBy(hwnd));
             PostMessageW(PickerOwnedBy(hwnd), WM_COMMAND, IDCANCEL, 0);
         }},
        {[&] { return PickerOwnedBy(hwnd) == nullptr; },
         [&] {
             afterCancel = TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH));
             Click(hwnd, IDC_ITEM_BROWSE_FILE);
         }},
        {[&] { return PickerOwnedBy(hwnd) != nullptr; },
         [&] {
             HWND picker = PickerOwnedBy(hwnd);
             // The file-name control is cmb13 in one style of the Open dialog and edt1 in the
             // other, so both are tried.
             HWND name = GetDlgItem(picker, cmb13);
             if (!name) name = GetDlgItem(picker, edt1);
             SetWindowTextW(name, win::Widen(chosen).c_str());
             PostMessageW(picker, WM_COMMAND, IDOK, 0);
         }},
        {[&] { return PickerOwnedBy(hwnd) == nullptr; }, [&] { Click(hwnd, IDCANCEL); }},
    });
    EXPECT_EQ(pickerTitle, "Tovrin Kits 1.0 Open file for menu item");
    EXPECT_EQ(afterCancel, folder.Path());
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH)), chosen);
    // The launcher remembers the chosen file's folder for next time.
    EXPECT_EQ(launcher.Memory().LastFileDir, folder.Path());
}

// The path button with Folder opens the shell's folder picker; its cancel changes nothing, its OK
// gives the chosen folder's path.
TEST_F(RealItemDialog, TheFolderPickerCanBeCancelledOrAnswered) {
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
    auto dialog = NewDialog();
    HWND hwnd = dialog->Handle();
    std::string afterCancel, prompt;
    ShowAndRun(*dialog, {
        {[&] { return IsWindowVisible(hwnd) != FALSE; },
         [&] {
             // The kind stays at its default, Folder, so the same button opens the folder picker.
             SetDlgItemTextW(hwnd, IDC_ITEM_PATH, L"C:\\typed");
             Click(hwnd, IDC_ITEM_BROWSE_FILE);
         }},
        {[&] { return PickerOwnedBy(hwnd) != nullptr; },
         [&] {
             HWND picker = PickerOwnedBy(hwnd);
             // The title is shown inside the picker.
             for (HWND child = GetWindow(picker, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                 if (TextOf(child) == "Open folder for menu item") prompt = TextOf(child);
             PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
         }},
        {[&] { return PickerOwnedBy(hwnd) == nullptr; },
         [&] {
             afterCancel = TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH));
             Click(hwnd, IDC_ITEM_BROWSE_FILE);
         }},
        {[&] { return PickerOwnedBy(hwnd) != nullptr; },
         [&] {
             // The desktop, the namespace's root, chosen.
             HWND picker = PickerOwnedBy(hwnd);
             // Selects the tree's root, the desktop, so OK returns the desktop folder's path.
             HWND folders = FindWindowExW(picker, nullptr, WC_TREEVIEWW, nullptr);
             TreeView_SelectItem(folders, TreeView_GetRoot(folders));
             PostMessageW(picker, WM_COMMAND, IDOK, 0);
         }},
        {[&] { return PickerOwnedBy(hwnd) == nullptr; }, [&] { Click(hwnd, IDCANCEL); }},
    });
    EXPECT_EQ(prompt, "Open folder for menu item");
    EXPECT_EQ(afterCancel, "C:\\typed");
    // The path box must hold the desktop folder read above.
    EXPECT_EQ(TextOf(GetDlgItem(hwnd, IDC_ITEM_PATH)), win::Narrow(desktop));
}

// The picture button's choice shows in the preview and becomes the entry's picture; File then
// clears it again.
TEST_F(RealItemDialog, APictureChosenWithThePicturePickerShowsAndFileClearsIt) {
    const std::string picture = folder.Path("red.bmp");
    // A 20 x 20 all-red picture, with its rows padded as in WriteSolidBmp.
    WriteSolidBmp(picture, 20, 0xFF0000);
    auto dialog = NewDialog();
    HWND hwnd = dialog->Handle();
    std::string pickerTitle;
    int previewWidth = 0;
    std::uint32_t previewPixel = 0;
    ShowAndRun(*dialog, {
        {[&] { return IsWindowVisible(hwnd) != FALSE; }, [&] { Click(hwnd, IDC_ITEM_BROWSE); }},
        {[&] { return PickerOwnedBy(hwnd) != nullptr; },
         [&] {
             HWND picker = PickerOwnedBy(hwnd);
             pickerTitle = TextOf(picker);
             HWND name = GetDlgItem(picker, cmb13);
             if (!name) name = GetDlgItem(picker, edt1);
             SetWindowTextW(name, win::Widen(picture).c_str());
             PostMessageW(picker, WM_COMMAND, IDOK, 0);
         }},
        {[&] { return PickerOwnedBy(hwnd) == nullptr; },
         [&] {
             previewWidth = dialog->PreviewPicture().width;
             if (!dialog->PreviewPicture().pixels.empty()) previewPixel = dialog->PreviewPicture().pixels[0];
             EXPECT_EQ(dialog->Details().PicturePath(), picture);
             // Drawn: the frame, and the 20 x 20 picture stretched over all within it.
             int side = 0;
             // PreviewPixels returns the preview as drawn and sets side to its width in pixels.
             const std::vector<std::uint32_t> drawn = PreviewPixels(hwnd, side);
             ASSERT_GT(side, 20);
             // Pixel 0 is the frame.
             EXPECT_EQ(drawn[0], Rgb(GetSysColor(COLOR_WINDOWFRAME)));
             // side + 1 is row 1, column 1: the first pixel inside the frame, already red from the
             // stretched picture.
             EXPECT_EQ(drawn[static_cast<std::size_t>(side) + 1], 0xFF0000u);
             // side * (side - 1) - 2 equals (side - 2) * side + (side - 2): the last pixel inside
             // the frame on the bottom right, also red.
             EXPECT_EQ(drawn[static_cast<std::size_t>(side) * (side - 1) - 2], 0xFF0000u);
             // Choosing File clears the picture, so the preview falls back to the button face.
             PickKind(hwnd, 1);
             const std::vector<std::uint32_t> cleared = PreviewPixels(hwnd, side);
             EXPECT_EQ(cleared[static_cast<std::size_t>(side) * (side / 2) + side / 2], Rgb(GetSysColor(COLOR_BTNFACE)));
             Click(hwnd, IDCANCEL);
         }},
    });
    EXPECT_EQ(pickerTitle, "Tovrin Kits 1.0 Open icon for menu item");
    EXPECT_EQ(previewWidth, 20);
    // The preview pixel is opaque red in ARGB: alpha 0xFF followed by the RGB value 0xFF0000.
    EXPECT_EQ(previewPixel, 0xFFFF0000u);
    EXPECT_EQ(launcher.Memory().LastIconFile, picture);
    EXPECT_EQ(dialog->Details().PicturePath(), "");
    // After File cleared it, the picture path and the preview both stay empty until the dialog
    // closes.
    EXPECT_TRUE(dialog->PreviewPicture().pixels.empty());
}

// Pumps this thread's messages (the workers' answers among them) until `done` holds, a while at most.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    // Returns false once more than timeoutMs has passed without done holding.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // Sleeps until new input arrives, or for at most 5 ms, before checking done again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// The preview of an entry's picture is made on the picture workers: the dialog is there before
// the picture, which fills in when it comes back; an answer for a picture the preview no longer
// shows is dropped.
TEST_F(RealItemDialog, AnEntrysPictureIsMadeOnTheWorkersAndFillsInWhenItComesBack) {
    const std::string red = folder.Path("red.bmp");
    WriteSolidBmp(red, 20, 0xFF0000);
    Store(1, "M0", "Red", 1, "C:\\windows\\win.ini", red);
    Store(2, "M0", "Notes", 1, "C:\\windows\\win.ini");
    // These workers are given to the dialog directly, so the test can also start a preview of its
    // own on them.
    win::WindowsPictureWorkers workers(GetModuleHandleW(nullptr));
    ItemDialogMemory memory;
    win::ItemDialogWindow dialog(GetModuleHandleW(nullptr), host,
                                 ItemDialogServices{views, window, settings, fs, memory, win::ProgramFolder(), kTitle},
                                 &workers);
    ASSERT_TRUE(dialog.Handle());

    ASSERT_TRUE(dialog.LoadItem("M1"));
    // LoadItem only queues the picture, so the preview is still empty right after it.
    EXPECT_TRUE(dialog.PreviewPicture().pixels.empty());  // nothing was decoded here
    ASSERT_TRUE(PumpUntil([&] { return !dialog.PreviewPicture().pixels.empty(); }));
    EXPECT_EQ(dialog.PreviewPicture().width, 20);
    EXPECT_EQ(dialog.PreviewPicture().pixels[0], 0xFFFF0000u);

    // Asked for and cleared at once: what comes back for it does not show.
    ASSERT_TRUE(dialog.LoadItem("M1"));
    // Clearing right after the load leaves the dialog's own request still outstanding.
    dialog.Details().cmdDeleteImage_Click();
    Pixels probe;
    int answers = 0;
    // A second request for the same picture is counted here. Its answer lets the test know the
    // workers have caught up.
    ASSERT_TRUE(workers.StartPreview(ImageSource::Entry(red, {}), 64, [&](std::optional<win::PictureData>) { ++answers; }));
    ASSERT_TRUE(PumpUntil([&] { return answers == 1; }));
    // The predicate is never true, so this pumps for 300 ms and returns false. Any late answer for
    // the cleared picture is delivered during that time.
    EXPECT_FALSE(PumpUntil([] { return false; }, 300));  // and a while more for the dialog's own
    EXPECT_TRUE(dialog.PreviewPicture().pixels.empty());

    // Without a picture: the target's generic picture at once, the shell's icon when it is in.
    ASSERT_TRUE(dialog.LoadItem("M2"));
    // The 16-wide generic picture shows at once, before the shell's icon comes back.
    EXPECT_EQ(dialog.PreviewPicture().width, 16);
    // probe holds the shell's icon drawn directly, for the comparison below.
    ASSERT_TRUE(win::DrawFileIcon("C:\\windows\\win.ini", probe));
    ASSERT_TRUE(PumpUntil([&] { return dialog.PreviewPicture().pixels == probe; }));
}

// What lies beside the program decodes: the entries' default pictures and the icon file that the
// menu files' association names.
TEST(PicturesBesideTheProgram, AreThereAndArePictures) {
    for (const char* name : {"\\Images\\folder.bmp", "\\Images\\web.bmp", "\\folder01.bmp"}) {
        // Each file must decode at 32 x 32; the 512 passed in does not limit these sizes.
        const auto picture = win::DecodePictureFile(win::ProgramFolder() + name, 512);
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_EQ(picture->width, 32) << name;
        EXPECT_EQ(picture->height, 32) << name;
    }
    for (const int side : {16, 32, 48}) {
        // The icon file must give a real bitmap at each of the sizes 16, 32 and 48.
        HANDLE icon = LoadImageW(nullptr, win::Widen(win::ProgramFolder() + "\\Icons\\tk05.ico").c_str(), IMAGE_ICON,
                                 side, side, LR_LOADFROMFILE);
        ASSERT_NE(icon, nullptr) << side;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, side);
        // GetIconInfo hands back copies of the colour and mask bitmaps, and the caller deletes
        // both.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}
