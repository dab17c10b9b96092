// The real TovrinKits.exe in the notification area: its tray window, a left click that brings the
// hidden window back, a right click that pops the tray form up, and the icon's end at exit. The
// clicks are posted to the tray window as the shell delivers them.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "tray/systray_win32.h"

namespace {

constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kChangeTimeoutMs = 5000;

HWND VisiblePopupMenuOf(DWORD processId) {
    for (HWND menu : WindowsOf(processId, L"#32768")) {
        if (IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

// The shell's own tray: on a desktop without a taskbar Wine shows the icons in a small window of
// their own, which is shown only while it holds an icon.
bool ShellTrayShown() {
    HWND tray = FindWindowW(nullptr, L"Wine System Tray");
    return tray && IsWindowVisible(tray);
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        program_ = std::make_unique<Program>(L"");
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return (tray_ = TrayWindow()) != nullptr; }, kStartTimeoutMs));
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
    }

    HWND TrayWindow() const {
        const std::vector<HWND> found = WindowsOf(program_->Id(), kSysTrayWindowClass, kSysTrayCaption);
        return found.size() == 1 ? found[0] : nullptr;
    }
    // A button released over the icon, as the shell reports it.
    void Click(UINT mouseMessage) const { PostMessageW(tray_, WM_MOUSEMOVE, 0, mouseMessage); }

    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
    HWND tray_ = nullptr;
};

}  // namespace

TEST_F(TrayTest, TheProgramHasOneHiddenSystrayWindowOfItsOwnAndItsIconIsInTheTray) {
    EXPECT_FALSE(IsWindowVisible(tray_));
    EXPECT_EQ(GetWindow(tray_, GW_OWNER), nullptr);
    EXPECT_NE(GetWindowLongW(tray_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_TRUE(PumpUntil(&ShellTrayShown, kChangeTimeoutMs));
}

TEST_F(TrayTest, ALeftClickOnTheIconBringsTheHiddenWindowBack) {
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, kChangeTimeoutMs));
    // Presses, moves and a middle button do not show it.
    Click(WM_LBUTTONDOWN);
    Click(WM_MOUSEMOVE);
    Click(0x0208);  // WM_MBUTTONUP
    // The tray window takes its notifications in the order they were posted: once the menu of a
    // right click is up, the clicks before it have all been handled.
    Click(WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisiblePopupMenuOf(program_->Id())) != nullptr; }, kChangeTimeoutMs));
    EXPECT_FALSE(IsWindowVisible(window_));
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([&] { return VisiblePopupMenuOf(program_->Id()) == nullptr; }, kChangeTimeoutMs));
    Click(WM_LBUTTONUP);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kChangeTimeoutMs));
    EXPECT_FALSE(IsIconic(window_));
}

TEST_F(TrayTest, ARightClickPopsTheTrayFormUpAtThePointerAndEscapeClosesIt) {
    // A pointer where the whole menu fits below and beside it (other tests leave it anywhere).
    SetCursorPos(400, 300);
    POINT pointer{};
    GetCursorPos(&pointer);
    Click(WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisiblePopupMenuOf(program_->Id())) != nullptr; }, kChangeTimeoutMs));
    RECT bounds{};
    GetWindowRect(menu, &bounds);
    // Its corner at the pointer (to its left or right as the system aligns menus).
    EXPECT_TRUE(bounds.left == pointer.x || bounds.right == pointer.x) << bounds.left << " " << bounds.right;
    EXPECT_EQ(bounds.top, pointer.y);

    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(menu, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([&] { return VisiblePopupMenuOf(program_->Id()) == nullptr; }, kChangeTimeoutMs));
    // Nothing was chosen: the program goes on, and a second right click pops the menu up again.
    EXPECT_TRUE(IsWindow(window_));
    Click(WM_RBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisiblePopupMenuOf(program_->Id())) != nullptr; }, kChangeTimeoutMs));
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([&] { return VisiblePopupMenuOf(program_->Id()) == nullptr; }, kChangeTimeoutMs));
}

TEST_F(TrayTest, AtExitTheIconIsDeletedAndTheTrayWindowIsGone) {
    ASSERT_TRUE(PumpUntil(&ShellTrayShown, kChangeTimeoutMs));
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program_->WaitForExit(kExitTimeoutMs));
    window_ = nullptr;
    EXPECT_FALSE(IsWindow(tray_));
    // The shell's tray is empty again. (Wine also drops the icons of a window that is gone, so the
    // deletion itself is proved in-process, by the tray window tests.)
    EXPECT_TRUE(PumpUntil([] { return !ShellTrayShown(); }, kChangeTimeoutMs));
}

TEST_F(TrayTest, APoliteEndFromOutsideKeepsTheIconUntilTheMainWindowEndsTheProgram) {
    ASSERT_TRUE(PumpUntil(&ShellTrayShown, kChangeTimeoutMs));
    // taskkill without /f closes every top-level window of the program; the tray window may hear
    // it first. It stays, with its icon, and still answers the icon's clicks.
    PostMessageW(tray_, WM_CLOSE, 0, 0);
    Click(WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisiblePopupMenuOf(program_->Id())) != nullptr; }, kChangeTimeoutMs));
    EXPECT_TRUE(IsWindow(tray_));
    EXPECT_TRUE(ShellTrayShown());
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([&] { return VisiblePopupMenuOf(program_->Id()) == nullptr; }, kChangeTimeoutMs));
    // The main window's close ends the program, and the icon with it.
    PostMessageW(tray_, WM_CLOSE, 0, 0);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program_->WaitForExit(kExitTimeoutMs));
    window_ = nullptr;
    EXPECT_FALSE(IsWindow(tray_));
    EXPECT_TRUE(PumpUntil([] { return !ShellTrayShown(); }, kChangeTimeoutMs));
}
