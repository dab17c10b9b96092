// The real TovrinKits.exe with entries whose targets do not answer: a path on a network share
// that is never reached (192.0.2.1 is a documentation address that no host answers) and a drive
// that is not there. The program comes up, its tray menu pops up, it takes a hand-off of such a
// path and opens such an entry, and it answers its messages all the while. The bounds here are
// generous; how long each step takes is measured by the benchmark (bench/run-views-bench.sh offline).

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "tray/systray_win32.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

// Well under the network's time-out (20 to 60 seconds), well over what a busy machine takes.
constexpr DWORD kPromptlyMs = 10000;
constexpr DWORD kExitTimeoutMs = 15000;
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";
constexpr char kShare[] = "\\\\192.0.2.1\\share\\x";
constexpr char kMissingDrive[] = "Q:\\nothing";

HWND VisiblePopupMenuOf(DWORD processId) {
    for (HWND menu : WindowsOf(processId, L"#32768")) {
        if (IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

// The window answers a message within two seconds: its thread is not stuck in a call.
bool Answers(HWND window) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
}

void PressKey(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 0);
    PostMessageW(window, WM_KEYUP, key, 0);
}

class SlowTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        // Each entry's picture file lies where its target does, so that the picture, the shell
        // icon and the existence checks all go to a volume that does not answer.
        menuFile_ = scratch_.Path("Offline.tkm");
        std::ofstream(win::Widen(menuFile_).c_str(), std::ios::binary)
            << "<menus>"
            << "<Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"" << kShare << "\\pic.bmp\" FilePath=\"" << kShare
            << "\" FileType=\"1\">Share</Menu>"
            << "<Menu id=\"2\" key=\"M2\" parent=\"M0\" image=\"Q:\\pic.jpg\" FilePath=\"" << kMissingDrive
            << "\" FileType=\"0\">Missing</Menu>"
            << "<Menu id=\"3\" key=\"M3\" parent=\"M0\" image=\"\" FilePath=\"" << kShare
            << "\\deeper\" FileType=\"1\">Deeper</Menu>"
            << "</menus>";
        // The menu a hand-off reloads: this one, open already, so the entry is added to it.
        StoreSetting(L"Files", L"LastOpen", menuFile_);
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            if (HWND menu = VisiblePopupMenuOf(program_->Id())) PressKey(menu, VK_ESCAPE);
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    }

    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }

    ScratchFolder scratch_;
    std::string menuFile_;
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
    HWND tray_ = nullptr;
};

}  // namespace

TEST_F(SlowTargetsTest, TheProgramComesUpPopsUpTakesAHandOffAndOpensAnEntryWithoutWaiting) {
    // Up with its tree of the three entries.
    program_ = std::make_unique<Program>(L"/f\"" + win::Widen(menuFile_) + L"\"");
    ASSERT_TRUE(program_->Started());
    ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kPromptlyMs));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) && Tree() && Send(Tree(), TVM_GETCOUNT) == 4; },
                          kPromptlyMs));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto found = WindowsOf(program_->Id(), kSysTrayWindowClass, kSysTrayCaption);
            return (tray_ = found.size() == 1 ? found[0] : nullptr) != nullptr;
        },
        kPromptlyMs));
    EXPECT_TRUE(Answers(window_));

    // The tray menu pops up, and the program answers while it is open.
    PostMessageW(tray_, WM_MOUSEMOVE, 0, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisiblePopupMenuOf(program_->Id())) != nullptr; }, kPromptlyMs));
    EXPECT_TRUE(Answers(window_));
    PressKey(menu, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return VisiblePopupMenuOf(program_->Id()) == nullptr; }, kPromptlyMs));

    // A later copy hands over a folder on the share: the entry is added without its folder flag.
    const auto handedOver = std::chrono::steady_clock::now();
    {
        Program later(win::Widen(std::string(kShare) + "\\Photos\\"));
        ASSERT_TRUE(later.Started());
        ASSERT_TRUE(later.WaitForExit(kPromptlyMs));
    }
    ASSERT_TRUE(PumpUntil([&] { return Send(Tree(), TVM_GETCOUNT) == 5; }, kPromptlyMs));
    EXPECT_LT(std::chrono::steady_clock::now() - handedOver, std::chrono::milliseconds(kPromptlyMs));
    EXPECT_TRUE(Answers(window_));

    // The entry on the share is chosen in the tray menu: the program answers while the shell works.
    PostMessageW(tray_, WM_MOUSEMOVE, 0, WM_RBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisiblePopupMenuOf(program_->Id())) != nullptr; }, kPromptlyMs));
    POINT pointer{};
    GetCursorPos(&pointer);
    SetCursorPos(5, 1000);  // a pointer resting over the menu would take the highlight back
    struct PointerBack {
        POINT at;
        ~PointerBack() { SetCursorPos(at.x, at.y); }
    } pointerBack{pointer};
    PumpUntil([] { return false; }, 500);
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {  // Show, Close Menu, Exit, Share
        PressKey(menu, key);
        PumpUntil([] { return false; }, 400);
    }
    ASSERT_TRUE(PumpUntil([&] { return VisiblePopupMenuOf(program_->Id()) == nullptr; }, kPromptlyMs));
    EXPECT_TRUE(Answers(window_));
    EXPECT_TRUE(IsWindow(window_));
}
