// The real TovrinKits.exe: where its window opens, what its close box and other closes do, and
// what it saves and remembers when it ends. Settings are read and written in the registry of the
// same prefix, where the program keeps them.

#include <windows.h>
#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "editor/main_window_resources.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

// kChangeTimeoutMs covers reactions of a program that is already running, and it is shorter than
// the start and exit waits.
constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kChangeTimeoutMs = 5000;
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";
// The per-user Run key, where the program writes its start-up entry.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// One file entry, Alpha; renaming it to Beta gives a saved file that can be compared with a
// literal.
const std::string kOneEntry =
    "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\" FileType=\"1\">Alpha</Menu>"
    "</menus>";

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        // The pointer away from where the window opens: its moves would change the status bar.
        SetCursorPos(0, 0);
        Forget();
    }
    void TearDown() override {
        // Only a copy that is still running with its window is asked to close; tests that ended it
        // have cleared window_ through Ends.
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        Forget();
    }

    // A first start: no settings, no untitled menu beside the program.
    void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RemoveFile(Untitled());
    }

    // A changed untitled menu is written here, beside the program.
    static std::string Untitled() { return ProgramFolder() + "\\Untitled.tkm"; }

    // Starts the program and waits until its window is up and shown.
    void Start(const std::wstring& arguments = L"") {
        program_ = std::make_unique<Program>(arguments);
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
        // The load step ends with the tree laid out under the toolbar.
        ASSERT_TRUE(PumpUntil([&] { return Child(L"SysTreeView32") && Child(L"ToolbarWindow32"); }, kStartTimeoutMs));
    }

    // window_ is cleared only when the program has ended, so TearDown still closes a copy that did
    // not end.
    bool Ends() {
        const bool ended = program_->WaitForExit(kExitTimeoutMs);
        if (ended) window_ = nullptr;
        return ended;
    }

    // The first child window of the given class; the tree, the toolbar and the status bar are all
    // found this way.
    HWND Child(const wchar_t* windowClass) const { return FindWindowExW(window_, nullptr, windowClass, nullptr); }

    RECT Bounds() const {
        RECT bounds{};
        // Screen coordinates in pixels, frame included.
        GetWindowRect(window_, &bounds);
        return bounds;
    }
    bool Topmost() const { return (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    // The pin's picture, counted from 1 as in the toolbar's picture list.
    int PinPicture() const { return static_cast<int>(Send(Child(L"ToolbarWindow32"), TB_GETBITMAP, IDM_PIN)) + 1; }
    std::string Status() const { return WindowText(Child(L"msctls_statusbar32")); }

    // Renames a node the way the user does: a label edit in the tree, typed and confirmed.
    void RenameInTree(HTREEITEM item, const wchar_t* text) {
        HWND tree = Child(L"SysTreeView32");
        // TVM_EDITLABELW returns the label edit control, or null when editing could not start.
        auto edit = reinterpret_cast<HWND>(Send(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
        ASSERT_NE(edit, nullptr) << "the label edit opens";
        Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        // FALSE ends the edit and keeps the typed text, as Enter would, rather than cancelling it.
        Send(tree, TVM_ENDEDITLABELNOW, FALSE);
    }
    HTREEITEM Root() { return reinterpret_cast<HTREEITEM>(Send(Child(L"SysTreeView32"), TVM_GETNEXTITEM, TVGN_ROOT)); }
    HTREEITEM FirstChild(HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(
            Send(Child(L"SysTreeView32"), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }

    // A dialog the program shows on its window's thread, once it is up.
    HWND ProgramDialog() const {
        HWND found = nullptr;
        // Only windows of the main window's thread are searched, so a dialog of another process is
        // never taken.
        EnumThreadWindows(GetWindowThreadProcessId(window_, nullptr), &FindDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    // Called for each top-level window of the thread; returning FALSE stops at the first visible
    // #32770 window, the dialog class, after storing it through found.
    static BOOL CALLBACK FindDialog(HWND candidate, LPARAM found) {
        // 16 wide characters hold the dialog class name; a longer name is cut off and does not
        // match.
        wchar_t name[16] = {};
        GetClassNameW(candidate, name, 16);
        if (lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(candidate)) return TRUE;
        *reinterpret_cast<HWND*>(found) = candidate;
        return FALSE;
    }

    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(MainWindowTest, AFirstStartOpensCentredAtTheDefaultSize) {
    Start();
    // 6000 x 7000 twips; left and top centre the design size 5295 x 4335 twips on 1280 x 1024.
    const RECT bounds = Bounds();
    // 463 = (1280 - 5295 / 15) / 2 = (1280 - 353) / 2, rounded down, at 15 twips to the pixel.
    EXPECT_EQ(bounds.left, 463);
    // 367 = (1024 - 4335 / 15) / 2 = (1024 - 289) / 2, rounded down.
    EXPECT_EQ(bounds.top, 367);
    // 6000 / 15 = 400 pixels.
    EXPECT_EQ(bounds.right - bounds.left, 400);
    // 7000 / 15 = 466.7, which becomes 467.
    EXPECT_EQ(bounds.bottom - bounds.top, 467);
    // A first start is not on top, so the pin shows picture 9.
    EXPECT_FALSE(Topmost());
    EXPECT_EQ(PinPicture(), 9);
    EXPECT_EQ(WindowText(window_), "Tovrin Kits 1.0");
    EXPECT_EQ(Status(), "Tovrin Kits");
    EXPECT_EQ(Send(Child(L"ToolbarWindow32"), TB_BUTTONCOUNT), 15);
    // While the program runs, WinHandle holds its window handle as a decimal number; an ended
    // program leaves it empty.
    EXPECT_EQ(Setting(L"Settings", L"WinHandle"), std::to_string(reinterpret_cast<std::uintptr_t>(window_)));
    // The tree fills the window between toolbar and status bar.
    RECT tree{}, toolbar{}, status{};
    GetWindowRect(Child(L"SysTreeView32"), &tree);
    GetWindowRect(Child(L"ToolbarWindow32"), &toolbar);
    GetWindowRect(Child(L"msctls_statusbar32"), &status);
    // The tree starts right at the toolbar's bottom and ends at the status bar's top, or one pixel
    // above it.
    EXPECT_EQ(tree.top, toolbar.bottom);
    EXPECT_LE(tree.bottom, status.top);
    EXPECT_GE(tree.bottom, status.top - 1);
    EXPECT_EQ(tree.right - tree.left, toolbar.right - toolbar.left);
}

TEST_F(MainWindowTest, TheStatusBarFollowsThePointerOverTheToolbar) {
    Start();
    HWND toolbar = Child(L"ToolbarWindow32");
    // Toolbar pixels: 10 pixels is 150 twips, where the new-menu text shows.
    PostMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(PumpUntil([&] { return Status() == "Creates a New Menu"; }, kChangeTimeoutMs)) << Status();
    PostMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(26, 10));  // 390 twips: on the bound
    PostMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(230, 10)); // 3450 twips: the pin
    EXPECT_TRUE(PumpUntil([&] { return Status() == "Toggle whether this window is on top of the others"; },
                          kChangeTimeoutMs))
        << Status();
    PostMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // the window's own surface
    EXPECT_TRUE(PumpUntil([&] { return Status().empty(); }, kChangeTimeoutMs)) << Status();
}

TEST_F(MainWindowTest, AStoredPlacementIsRestoredOnTopOrNot) {
    // Both passes store the same placement; only the second also stores WinOnTop.
    for (const bool onTop : {false, true}) {
        SCOPED_TRACE(onTop ? "on top" : "not on top");
        // In pixels: 1500 / 15 = 100, 900 / 15 = 60, 7000 / 15 ≈ 467, 8000 / 15 ≈ 533.
        StoreSetting(L"WinPos", L"Left", "1500");
        StoreSetting(L"WinPos", L"Top", "900");
        StoreSetting(L"WinPos", L"Width", "7000");
        StoreSetting(L"WinPos", L"Height", "8000");
        if (onTop) StoreSetting(L"Settings", L"WinOnTop", "True");
        Start();
        const RECT bounds = Bounds();
        EXPECT_EQ(bounds.left, 100);
        EXPECT_EQ(bounds.top, 60);
        EXPECT_EQ(bounds.right - bounds.left, 467);
        EXPECT_EQ(bounds.bottom - bounds.top, 533);
        // The stored WinOnTop decides both the topmost style and the pin picture.
        EXPECT_EQ(Topmost(), onTop);
        EXPECT_EQ(PinPicture(), onTop ? 10 : 9);
        // Starting leaves the stored width as it was.
        EXPECT_EQ(Setting(L"WinPos", L"Width"), "7000");
        PostMessageW(window_, WM_CLOSE, 0, 0);
        ASSERT_TRUE(Ends());
        // Settings are cleared so the second pass starts only from what it stores itself.
        Forget();
    }
}

TEST_F(MainWindowTest, APlacementStoredOffEveryMonitorOpensCentredOnTheScreen) {
    // Stored on a wider screen or a monitor that is gone: 50000 twips is 3333 pixels from the left.
    StoreSetting(L"WinPos", L"Left", "50000");
    StoreSetting(L"WinPos", L"Top", "900");
    StoreSetting(L"WinPos", L"Width", "7000");
    StoreSetting(L"WinPos", L"Height", "8000");
    Start();
    const RECT bounds = Bounds();
    // The size is still the stored 467 x 533. Only the position moves, to about the middle of 1280
    // x 1024: (1280 - 467) / 2 ≈ 407 and (1024 - 533) / 2 ≈ 245.
    EXPECT_EQ(bounds.left, 407);
    EXPECT_EQ(bounds.top, 245);
    EXPECT_EQ(bounds.right - bounds.left, 467);
    EXPECT_EQ(bounds.bottom - bounds.top, 533);
    // MONITOR_DEFAULTTONULL gives null for a window that lies on no monitor.
    EXPECT_NE(MonitorFromWindow(window_, MONITOR_DEFAULTTONULL), nullptr);
}

TEST_F(MainWindowTest, ThePinPutsTheWindowOnTopAndTakesItOffAgain) {
    Start();
    // The pin command, sent as the toolbar button would send it.
    PostMessageW(window_, WM_COMMAND, IDM_PIN, 0);
    // The pin's picture changes last, after the window went on top and "WinOnTop" was stored.
    EXPECT_TRUE(PumpUntil([&] { return PinPicture() == 10; }, kChangeTimeoutMs));
    EXPECT_TRUE(Topmost());
    EXPECT_EQ(Setting(L"Settings", L"WinOnTop"), "True");
    // At its current placement, which is stored: 463 x 15 twips from the left.
    EXPECT_EQ(Setting(L"WinPos", L"Left"), "6945");
    EXPECT_EQ(Setting(L"WinPos", L"Width"), "6000");
    PostMessageW(window_, WM_COMMAND, IDM_PIN, 0);
    EXPECT_TRUE(PumpUntil([&] { return PinPicture() == 9; }, kChangeTimeoutMs));
    EXPECT_FALSE(Topmost());
    // Taking the pin up stores False rather than removing the value.
    EXPECT_EQ(Setting(L"Settings", L"WinOnTop"), "False");
}

TEST_F(MainWindowTest, TheCloseBoxHidesTheWindowAndTheProgramGoesOn) {
    Start();
    // The close box is expected to hide the window, not to end the program.
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, kChangeTimeoutMs));
    // A zero wait only checks: false means the process is still running.
    EXPECT_FALSE(program_->WaitForExit(0));
    DWORD_PTR answer = 0;
    // A hung program would not answer WM_NULL within the 5 second timeout.
    EXPECT_NE(SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer), 0) << "still answering";
    // Hiding stores the placement of a first start: 463, 367, 400 and 467 pixels times 15 give
    // 6945, 5505, 6000 and 7005 twips.
    EXPECT_EQ(Setting(L"WinPos", L"Left"), "6945");
    EXPECT_EQ(Setting(L"WinPos", L"Top"), "5505");
    EXPECT_EQ(Setting(L"WinPos", L"Width"), "6000");
    EXPECT_EQ(Setting(L"WinPos", L"Height"), "7005");
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), std::nullopt) << "hiding is no exit";

    // A later copy with "/m" (the start-up entry's command) shows it again.
    Program later(L"/m");
    // The later copy ends by itself after passing the request on.
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kChangeTimeoutMs));
}

TEST_F(MainWindowTest, TheCloseBoxOfAMaximisedWindowStoresItsNormalPlacement) {
    Start();
    ShowWindow(window_, SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window_) != FALSE; }, kChangeTimeoutMs));
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, kChangeTimeoutMs));
    // Once the close box has hidden it, the window is no longer maximised, and the stored values
    // are the normal placement: 6945 = 463 x 15 and 6000 = 400 x 15.
    EXPECT_FALSE(IsZoomed(window_));
    EXPECT_EQ(Setting(L"WinPos", L"Left"), "6945");
    EXPECT_EQ(Setting(L"WinPos", L"Width"), "6000");
    EXPECT_FALSE(program_->WaitForExit(0));
}

// The taskbar's Close on a minimised window: the size it comes back at is its normal one, not
// the size of its minimised caption.
TEST_F(MainWindowTest, TheCloseOfAMinimisedWindowStoresItsNormalPlacement) {
    Start();
    ShowWindow(window_, SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(window_) != FALSE; }, kChangeTimeoutMs));
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, kChangeTimeoutMs));
    // The same values as for a window that was never minimised: the normal placement.
    EXPECT_EQ(Setting(L"WinPos", L"Left"), "6945");
    EXPECT_EQ(Setting(L"WinPos", L"Top"), "5505");
    EXPECT_EQ(Setting(L"WinPos", L"Width"), "6000");
    EXPECT_EQ(Setting(L"WinPos", L"Height"), "7005");
    EXPECT_FALSE(program_->WaitForExit(0));
}

TEST_F(MainWindowTest, AnUnchangedUntitledMenuWritesNothingButIsRemembered) {
    Start();
    // A WM_CLOSE from outside ends the program, unlike the close box.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(program_->ExitCode(), 0u);
    // No file is written for a menu that nobody changed.
    EXPECT_EQ(ReadFile(Untitled()), std::nullopt);
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), Untitled());
    EXPECT_EQ(Setting(L"Settings", L"WinHandle"), "");
    EXPECT_EQ(Setting(L"WinPos", L"Left"), std::nullopt) << "an exit stores no placement";
}

TEST_F(MainWindowTest, AChangedUntitledMenuIsWrittenBesideTheProgramAndReopened) {
    Start();
    // Renaming the root is enough to make the menu count as changed.
    RenameInTree(Root(), L"My Menus");
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    // With no entries, the saved menu is an empty menus element.
    EXPECT_EQ(ReadFile(Untitled()), "<menus/>");
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), Untitled());

    // Without arguments, the second start opens the remembered LastOpen file, whose name shows in
    // the title.
    Start();
    EXPECT_EQ(WindowText(window_), "Tovrin Kits 1.0 - Untitled.tkm");
}

TEST_F(MainWindowTest, ACloseFromAnotherProgramSavesTheChangedMenuAndEnds) {
    ScratchFolder folder;
    const std::string work = folder.Path("Work.tkm");
    WriteFile(work, kOneEntry);
    Start(L"/f\"" + win::Widen(work) + L"\"");
    EXPECT_EQ(WindowText(window_), "Tovrin Kits 1.0 - Work.tkm");
    // Renaming Alpha to Beta in the tree changes the menu.
    RenameInTree(FirstChild(Root()), L"Beta");
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    // Only the caption differs from kOneEntry; the file is written where it was opened.
    EXPECT_EQ(ReadFile(work),
              "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\" FileType=\"1\">Beta"
              "</Menu></menus>");
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), work);
    EXPECT_EQ(ReadFile(Untitled()), std::nullopt);
}

TEST_F(MainWindowTest, TheEndOfTheSessionSavesTheChangedMenuOnce) {
    ScratchFolder folder;
    const std::string work = folder.Path("Work.tkm");
    WriteFile(work, kOneEntry);
    Start(L"/f\"" + win::Widen(work) + L"\"");
    RenameInTree(FirstChild(Root()), L"Beta");
    // WM_QUERYENDSESSION only asks: the program agrees and writes nothing, because the log-off may
    // still be cancelled.
    EXPECT_EQ(Send(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(ReadFile(work), kOneEntry) << "asked only: a cancelled log-off changes nothing";
    // WM_ENDSESSION with TRUE means the session really ends, and now the menu is written.
    Send(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_NE(ReadFile(work), kOneEntry);
    EXPECT_THAT(*ReadFile(work), ::testing::HasSubstr(">Beta</Menu>"));
    // After the save the program ends by itself.
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), work);
}

TEST_F(MainWindowTest, TheEndOfTheSessionWhileTheSaveQuestionIsUpSavesOnceAndEnds) {
    ScratchFolder folder;
    const std::string work = folder.Path("Work.tkm");
    WriteFile(work, kOneEntry);
    Start(L"/f\"" + win::Widen(work) + L"\"");
    RenameInTree(FirstChild(Root()), L"Beta");
    // New on a changed menu puts up the save question first.
    PostMessageW(window_, WM_COMMAND, IDM_NEW, 0);
    ASSERT_TRUE(PumpUntil([&] { return ProgramDialog() != nullptr; }, kChangeTimeoutMs)) << "the save question";
    // The session ends while the question is still open.
    EXPECT_EQ(Send(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    Send(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // The menu is saved with Beta although the question was never answered.
    EXPECT_THAT(ReadFile(work).value_or(""), ::testing::HasSubstr(">Beta</Menu>"));
    ASSERT_TRUE(Ends());
    EXPECT_EQ(program_->ExitCode(), 0u);
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), work);
    EXPECT_EQ(Setting(L"Settings", L"WinHandle"), "");
    EXPECT_EQ(ReadFile(Untitled()), std::nullopt) << "the new command did not go on after the end";
}

TEST_F(MainWindowTest, AFileThatDoesNotParseIsKeptBesideTheMenuSavedAtExit) {
    ScratchFolder folder;
    const std::string broken = folder.Path("Broken.tkm");
    // A menu cut off inside its first element, so it does not parse.
    const std::string bytes = "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\"";
    WriteFile(broken, bytes);
    Start(L"/f\"" + win::Widen(broken) + L"\"");
    // Renaming the root makes the empty menu count as changed, so the exit writes it.
    RenameInTree(Root(), L"My Menus");
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    // The failed parse left an empty menu, and it is written over the broken file.
    EXPECT_EQ(ReadFile(broken), "<menus/>");
    // The original bytes are kept beside it, with .unreadable added to the name.
    EXPECT_EQ(ReadFile(broken + ".unreadable"), bytes);
}

TEST_F(MainWindowTest, AFileHandedOverWhileTheOpenDialogIsUpWaitsForTheDialog) {
    ScratchFolder folder;
    const std::string work = folder.Path("Work.tkm"), other = folder.Path("Other.tkm");
    WriteFile(work, kOneEntry);
    WriteFile(other, kOneEntry);
    Start(L"/f\"" + win::Widen(work) + L"\"");
    // Open puts up its file dialog on the program's thread.
    PostMessageW(window_, WM_COMMAND, IDM_OPEN, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (dialog = ProgramDialog()) != nullptr; }, kChangeTimeoutMs));

    // The file the user opens from the shell meanwhile: its copy hands it over and ends.
    Program later(L"/f\"" + win::Widen(other) + L"\"");
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
    // For 1.5 seconds the title must not change: the handed-over file waits while the dialog is
    // up.
    EXPECT_FALSE(PumpUntil([&] { return WindowText(window_) != "Tovrin Kits 1.0 - Work.tkm"; }, 1500))
        << "the document under the dialog was replaced: " << WindowText(window_);

    // Cancelling the open dialog lets the waiting hand-over run, and Other.tkm opens.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(window_) == "Tovrin Kits 1.0 - Other.tkm"; }, kChangeTimeoutMs))
        << WindowText(window_);
}

TEST_F(MainWindowTest, TheExitCommandEndsTheProgramAndRemembersTheMenu) {
    ScratchFolder folder;
    const std::string work = folder.Path("Work.tkm");
    WriteFile(work, kOneEntry);
    Start(L"/f\"" + win::Widen(work) + L"\"");
    // The Exit command ends the program the way WM_CLOSE does.
    PostMessageW(window_, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(ReadFile(work), kOneEntry) << "unchanged: not written";
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), work);
    EXPECT_EQ(Setting(L"Settings", L"WinHandle"), "");
}

TEST_F(MainWindowTest, FirstLoadAddsTheStartUpEntryAndPutsThePinDown) {
    // The start-up value is removed first, so only the program can have written it.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"TovrinKits");
    StoreSetting(L"Settings", L"FirstLoad", "True");
    Start();
    // FirstLoad turns False once the first-start steps have run.
    EXPECT_TRUE(PumpUntil([&] { return Setting(L"Settings", L"FirstLoad") == "False"; }, kChangeTimeoutMs));
    EXPECT_EQ(Setting(L"Settings", L"WinOnTop"), "True");
    EXPECT_EQ(PinPicture(), 10);
    wchar_t command[1024] = {};
    // RegGetValueW takes the buffer size in bytes and writes the stored length back.
    DWORD size = sizeof command;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"TovrinKits", RRF_RT_REG_SZ, nullptr, command, &size),
              ERROR_SUCCESS);
    // The entry starts the program from its own folder with /m, the switch that shows a running
    // copy again.
    EXPECT_EQ(win::Narrow(command), "\"" + ProgramFolder() + "\\TovrinKits.exe\" /m");
    // The start-up entry is removed so the test leaves none behind.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"TovrinKits");
}
