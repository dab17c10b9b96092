// The real TovrinKits.exe: Add Item and Edit Item open the item details dialog, which the test drives
// from outside through its controls; OK's entry is in the tree and in the saved menu, the close box
// changes nothing.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "editor/item_dialog_resources.h"
#include "editor/main_window_resources.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

// Waits in milliseconds for PumpUntil and WaitForExit, so a program that does not answer fails the
// test instead of hanging it.
constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kDialogTimeoutMs = 10000;
// The program's settings key under HKEY_CURRENT_USER; Forget deletes the whole tree so each test
// starts without stored settings.
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";

// Two entries under the root M0: Alpha with FileType 1 and Beta with FileType 0. The tree then
// shows the root plus two nodes, a count of 3, and a save that changes nothing can be compared
// with these exact bytes.
const std::string kMenu =
    "<menus>"
    "<Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\\win.ini\" FileType=\"1\">Alpha</Menu>"
    "<Menu id=\"2\" key=\"M2\" parent=\"M0\" image=\"\" FilePath=\"C:\\users\" FileType=\"0\">Beta</Menu>"
    "</menus>";

class ItemDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        // A copy left from another test would be found instead of this one, so the test stops at
        // once.
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        // Settings and an untitled menu from before are removed before the start, so the program
        // reads only what this test wrote.
        Forget();
        menu_ = folder_.Path("Dialog Menu.tkm");
        WriteFile(menu_, kMenu);
        // The /f switch with the quoted path makes the program open this menu file.
        program_ = std::make_unique<Program>(L"/f\"" + win::Widen(menu_) + L"\"");
        ASSERT_TRUE(program_->Started());
        // window_ keeps the marked window of this process for all the other helpers.
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
        // Three tree items, the root plus Alpha and Beta, show that the menu file is loaded before
        // a test selects anything.
        ASSERT_TRUE(PumpUntil([&] { return Tree() && Send(Tree(), TVM_GETCOUNT) == 3; }, kStartTimeoutMs));
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            // A dialog that is still up is cancelled before the main window is asked to close, so
            // the close does not wait behind the modal dialog.
            if (HWND dialog = Dialog()) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        Forget();
    }
    // Static, so SetUp and TearDown share it; a changed untitled menu is written beside the
    // program at exit, and this removes it.
    static void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RemoveFile(ProgramFolder() + "\\Untitled.tkm");
    }

    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }
    // TVGN_ROOT gives the M0 root; its first child is Alpha, the first entry of kMenu.
    HTREEITEM Root() const { return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, TVGN_ROOT)); }
    HTREEITEM FirstChild(HTREEITEM item) const {
        return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }
    // TVGN_CARET makes the item the tree's selection, which Add Item takes as the parent and Edit
    // Item as the entry to change.
    void Select(HTREEITEM item) { Send(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }
    // The shown item dialog of the program.
    HWND Dialog() const {
        // #32770 is the dialog class; the caption tells the item dialog apart from other dialogs
        // of the process, and only a visible one counts.
        for (HWND dialog : WindowsOf(program_->Id(), L"#32770", L"Menu Details"))
            if (IsWindowVisible(dialog)) return dialog;
        return nullptr;
    }
    HWND WaitForDialog() {
        HWND dialog = nullptr;
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT;
        // callers check the returned handle.
        EXPECT_TRUE(PumpUntil([&] { return (dialog = Dialog()) != nullptr; }, kDialogTimeoutMs));
        return dialog;
    }
    static std::string Text(HWND dialog, int control) { return WindowText(GetDlgItem(dialog, control)); }
    static void SetText(HWND dialog, int control, const std::wstring& text) {
        Send(GetDlgItem(dialog, control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // CB_SETCURSEL does not notify the dialog, so the CBN_SELCHANGE that a user's pick would send
    // is sent by hand; only then does the dialog relabel the path and show or hide its browse
    // button.
    static void PickKind(HWND dialog, int position) {
        HWND list = GetDlgItem(dialog, IDC_ITEM_KIND);
        Send(list, CB_SETCURSEL, static_cast<WPARAM>(position));
        Send(dialog, WM_COMMAND, MAKEWPARAM(IDC_ITEM_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    void CloseDialogWith(HWND dialog, int button) {
        // The command carries BN_CLICKED and the button's handle, as a real click does; the dialog
        // counts as closed once it is no longer visible.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(dialog); }, kDialogTimeoutMs));
    }
    std::string SavedMenu() {
        // Closing the main window ends the program, which writes the menu file. window_ is cleared
        // so TearDown does not post to a window that is gone, and an unreadable file gives an
        // empty string that matches no expectation.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(program_->WaitForExit(kExitTimeoutMs));
        window_ = nullptr;
        return ReadFile(menu_).value_or("");
    }

    ScratchFolder folder_;
    std::string menu_;
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(ItemDialogTest, AddItemOpensAnEmptyDialogAndOkAddsTheEntryUnderTheSelectedNode) {
    Select(FirstChild(Root()));  // Alpha
    // Add Item while Alpha is selected; the new entry goes under it.
    PostMessageW(window_, WM_COMMAND, IDM_ADDITEM, 0);
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_ITEM_CAPTION), "");
    EXPECT_EQ(Text(dialog, IDC_ITEM_PATH), "");
    // Position 0 of the kind list is the folder kind, as the Folder label below confirms.
    EXPECT_EQ(Send(GetDlgItem(dialog, IDC_ITEM_KIND), CB_GETCURSEL), 0);
    EXPECT_EQ(Text(dialog, IDC_ITEM_PATH_LABEL), "Folder");
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the dialog is modal over the main window";

    // OK without a caption is refused with the program's message; the dialog stays.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    HWND box = nullptr;
    // Waits for the program's message box over the dialog, which shows that OK was refused.
    ASSERT_TRUE(PumpUntil([&] { return (box = MessageBoxOf(program_->Id(), dialog)) != nullptr; }, kDialogTimeoutMs));
    EXPECT_EQ(WindowText(box), "Tovrin Kits 1.0");
    EXPECT_NE(BoxText(box).find("Menu caption is required!"), std::string::npos) << BoxText(box);
    // OK on the box dismisses it; after that the dialog must still be up and nothing added.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box); }, kDialogTimeoutMs));
    EXPECT_TRUE(IsWindowVisible(dialog));

    SetText(dialog, IDC_ITEM_CAPTION, L"Wine HQ");
    // Position 2 is the URL kind: the label becomes URL, the file browse button is hidden, and the
    // save writes FileType 2.
    PickKind(dialog, 2);
    EXPECT_EQ(Text(dialog, IDC_ITEM_PATH_LABEL), "URL");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_ITEM_BROWSE_FILE)));
    SetText(dialog, IDC_ITEM_PATH, L"https://www.winehq.org/");
    CloseDialogWith(dialog, IDOK);
    // The main window is enabled again once the modal dialog has ended.
    EXPECT_TRUE(IsWindowEnabled(window_));
    // The tree grows from 3 to 4 items: the root, Alpha, Beta and Wine HQ.
    ASSERT_TRUE(PumpUntil([&] { return Send(Tree(), TVM_GETCOUNT) == 4; }, kDialogTimeoutMs));
    // The closing steps stored the main window's placement.
    EXPECT_TRUE(Setting(L"WinPos", L"Width").has_value());

    const std::string saved = SavedMenu();
    const std::string web = ProgramFolder() + "\\Images\\web.bmp";
    // The new entry takes id 3 and key M3, one past the highest in kMenu, and parent M1 because
    // Alpha was selected. Its image is the web picture from the program's Images folder.
    EXPECT_NE(saved.find("<Menu id=\"3\" key=\"M3\" parent=\"M1\" image=\"" + web +
                         "\" FilePath=\"https://www.winehq.org/\" FileType=\"2\">Wine HQ</Menu>"),
              std::string::npos)
        << saved;
}

TEST_F(ItemDialogTest, EditItemShowsTheEntryAndOkChangesIt) {
    Select(FirstChild(Root()));  // Alpha, a file
    PostMessageW(window_, WM_COMMAND, IDM_EDITITEM, 0);
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_ITEM_CAPTION), "Alpha");
    EXPECT_EQ(Text(dialog, IDC_ITEM_PATH), "C:\\windows\\win.ini");
    // Alpha's FileType 1 shows as kind position 1, with the label File and a visible browse
    // button.
    EXPECT_EQ(Send(GetDlgItem(dialog, IDC_ITEM_KIND), CB_GETCURSEL), 1);
    EXPECT_EQ(Text(dialog, IDC_ITEM_PATH_LABEL), "File");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_ITEM_BROWSE_FILE)));

    SetText(dialog, IDC_ITEM_CAPTION, L"Alpha settings");
    SetText(dialog, IDC_ITEM_PATH, L"C:\\windows\\system.ini");
    CloseDialogWith(dialog, IDOK);
    // Editing changes the entry in place, so the tree still holds 3 items.
    EXPECT_EQ(Send(Tree(), TVM_GETCOUNT), 3);

    const std::string saved = SavedMenu();
    // Alpha keeps its id, key, parent and empty image; only the path and the caption take the
    // typed text.
    EXPECT_NE(saved.find("<Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\\system.ini\" "
                         "FileType=\"1\">Alpha settings</Menu>"),
              std::string::npos)
        << saved;
    // Kept its place: still before Beta.
    EXPECT_LT(saved.find("Alpha settings"), saved.find("Beta")) << saved;
}

// The close box is Cancel: what was typed is dropped and the menu file stays as it was.
TEST_F(ItemDialogTest, TheCloseBoxChangesNothing) {
    Select(FirstChild(Root()));
    PostMessageW(window_, WM_COMMAND, IDM_EDITITEM, 0);
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    SetText(dialog, IDC_ITEM_CAPTION, L"Not kept");
    // SC_CLOSE is what the dialog's close box sends.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(dialog); }, kDialogTimeoutMs));
    EXPECT_TRUE(IsWindowEnabled(window_));
    // Nothing changed, so the file written at exit equals kMenu byte for byte.
    EXPECT_EQ(SavedMenu(), kMenu);
}

// A close request from outside while the dialog is up ends the program with the dialog; the
// placement that the window had stays stored, also for a window kept on top (whose dialog bracket
// would otherwise put a window that is gone back on top at a made-up place).
TEST_F(ItemDialogTest, AnExitDuringTheDialogKeepsTheStoredPlacement) {
    // The first copy is closed before the settings are stored, so its exit cannot write over them.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program_->WaitForExit(kExitTimeoutMs));
    // WinOnTop True puts the window on top, and FirstLoad False keeps the first-start steps from
    // running; the placement values are in twips.
    StoreSetting(L"Settings", L"WinOnTop", "True");
    StoreSetting(L"Settings", L"FirstLoad", "False");
    StoreSetting(L"WinPos", L"Left", "1500");
    StoreSetting(L"WinPos", L"Top", "1200");
    StoreSetting(L"WinPos", L"Width", "6000");
    StoreSetting(L"WinPos", L"Height", "6600");
    // A second copy opens the same menu and reads the stored settings.
    program_ = std::make_unique<Program>(L"/f\"" + win::Widen(menu_) + L"\"");
    ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
    ASSERT_TRUE(PumpUntil([&] { return Tree() && Send(Tree(), TVM_GETCOUNT) == 3; }, kStartTimeoutMs));

    Select(FirstChild(Root()));
    PostMessageW(window_, WM_COMMAND, IDM_ADDITEM, 0);
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    // The close request goes to the main window while the modal dialog is still up.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program_->WaitForExit(kExitTimeoutMs));
    // The window is gone, so TearDown must not post to it.
    window_ = nullptr;
    // An exit stores no placement, so the values written before the start must come back
    // unchanged.
    EXPECT_EQ(Setting(L"WinPos", L"Left"), "1500");
    EXPECT_EQ(Setting(L"WinPos", L"Top"), "1200");
    EXPECT_EQ(Setting(L"WinPos", L"Width"), "6000");
    EXPECT_EQ(Setting(L"WinPos", L"Height"), "6600");
}
