// Choosing an entry in the tray menu of the real TovrinKits.exe opens its target through the
// shell: the target is a stand-in program that writes down the command line it was started with.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "tray/systray_win32.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

constexpr DWORD kStartTimeoutMs = 15000, kChangeTimeoutMs = 5000, kOpenTimeoutMs = 20000;
std::string FileText(const std::string& path) {
    std::ifstream in(win::Widen(path).c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileThere(const std::string& path) {
    return GetFileAttributesW(win::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

HWND WindowOf(DWORD processId, const wchar_t* windowClass, const wchar_t* caption, bool visibleOnly) {
    for (HWND window = FindWindowExW(nullptr, nullptr, windowClass, caption); window;
         window = FindWindowExW(nullptr, window, windowClass, caption)) {
        if (ProcessOf(window) == processId && (!visibleOnly || IsWindowVisible(window))) return window;
    }
    return nullptr;
}

void PressKey(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 0);
    PostMessageW(window, WM_KEYUP, key, 0);
}

class OpenEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        std::wstring helper(MAX_PATH, L'\0');
        helper.resize(GetModuleFileNameW(nullptr, helper.data(), MAX_PATH));
        helper = helper.substr(0, helper.find_last_of(L'\\') + 1) + L"tk_echo_command_line.exe";
        opener_ = scratch_.Path("opener.exe");
        ASSERT_TRUE(CopyFileW(helper.c_str(), win::Widen(opener_).c_str(), FALSE));
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kStartTimeoutMs);
        }
        program_.reset();
    }

    void Start(const std::string& menuFile) {
        program_ = std::make_unique<Program>(L"/f\"" + win::Widen(menuFile) + L"\"");
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil(
            [&] { return (tray_ = WindowOf(program_->Id(), kSysTrayWindowClass, kSysTrayCaption, false)) != nullptr; },
            kStartTimeoutMs));
    }

    ScratchFolder scratch_;
    std::string opener_;
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
    HWND tray_ = nullptr;
};

}  // namespace

TEST_F(OpenEntryTest, AnEntryChosenInTheTrayMenuIsOpenedWithTheShell) {
    // The entry's target is the stand-in program itself: the shell starts it to open it.
    const std::string target = opener_;
    const std::string menuFile = scratch_.Path("Open.tkm");
    std::ofstream(win::Widen(menuFile).c_str(), std::ios::binary)
        << "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"" << target
        << "\" FileType=\"1\">Target</Menu></menus>";
    Start(menuFile);

    // A right click on the icon: the tray form (Show, Close Menu, Exit, then the entry).
    PostMessageW(tray_, WM_MOUSEMOVE, 0, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = WindowOf(program_->Id(), L"#32768", nullptr, true)) != nullptr; },
                          kChangeTimeoutMs));
    // The menu opens at the pointer; a pointer resting over it would take the highlight back.
    POINT pointer{};
    GetCursorPos(&pointer);
    SetCursorPos(5, 1000);
    struct PointerBack {
        POINT at;
        ~PointerBack() { SetCursorPos(at.x, at.y); }
    } pointerBack{pointer};
    PumpUntil([] { return false; }, 500);
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {  // Show, Close Menu, Exit, Target
        PressKey(menu, key);
        PumpUntil([] { return false; }, 400);
    }

    const std::string written = opener_ + ".txt";
    ASSERT_TRUE(PumpUntil([&] { return FileThere(written); }, kOpenTimeoutMs)) << "the shell started no opener";
    std::string line;
    PumpUntil([&] { return !(line = FileText(written)).empty(); }, kChangeTimeoutMs);
    EXPECT_NE(line.find("opener.exe"), std::string::npos) << line;
    // The program goes on in the tray.
    EXPECT_TRUE(IsWindow(window_));
}
