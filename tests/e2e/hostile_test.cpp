// The real program given hostile input from outside: a menu file of odd shapes, and a stored
// "WinHandle" that names no running copy. It keeps running, shows what it can, and leaves the
// user's file as it was.

#include <windows.h>
#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

// Builds one Menu element with its attributes in fixed order; path and caption are inserted as
// given, with no escaping.
std::string Element(const std::string& id, const std::string& key, const std::string& parent, const std::string& path,
                    const std::string& type, const std::string& caption) {
    return "<Menu id=\"" + id + "\" key=\"" + key + "\" parent=\"" + parent + "\" image=\"\" FilePath=\"" + path +
           "\" FileType=\"" + type + "\">" + caption + "</Menu>";
}

// Counts WM_LBUTTONDOWN messages reaching the foreign window; it is a global because a window
// procedure cannot capture state.
int gClicksOnForeign = 0;
// The STATIC class procedure that SetWindowLongPtrW returned, so CountClicks can pass every
// message on to it.
WNDPROC gStaticProcedure = nullptr;

LRESULT CALLBACK CountClicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) ++gClicksOnForeign;
    return CallWindowProcW(gStaticProcedure, window, message, wParam, lParam);
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        // Clears stored settings, including any WinHandle, before the program starts.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovrinkits");
    }
    void TearDown() override {
        if (window_ && IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (program_) program_->WaitForExit(15000);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovrinkits");
        RemoveFile(ProgramFolder() + "\\Untitled.tkm");
    }

    void Start(const std::wstring& arguments) {
        program_ = std::make_unique<Program>(arguments);
        ASSERT_TRUE(program_->Started());
        // Waits up to 30000 ms for a marked window owned by this process id.
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, 30000));
    }
    bool Responds() {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) != 0;
    }
    // TVM_GETCOUNT counts only the items already inserted into the control.
    LRESULT TreeCount() {
        return Send(FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr), TVM_GETCOUNT);
    }
    // The rows of the whole tree: a collapsed branch goes into the control when it first opens,
    // so every node is expanded on the way (without recursion: the tree may nest deep).
    LRESULT TreeCountOpened() {
        const HWND tree = FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr);
        const auto next = [&](HTREEITEM item, WPARAM how) {
            return reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
        };
        // An explicit stack seeded with the root. Null entries, pushed for a last sibling or a
        // leaf, are popped and skipped.
        std::vector<HTREEITEM> pending{next(nullptr, TVGN_ROOT)};
        while (!pending.empty()) {
            const HTREEITEM item = pending.back();
            pending.pop_back();
            if (!item) continue;
            // Expanding comes before the child is read, so children inserted on first open are
            // present. The child is pushed last, so it is visited before the next sibling.
            Send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
            pending.push_back(next(item, TVGN_NEXT));
            pending.push_back(next(item, TVGN_CHILD));
        }
        return TreeCount();
    }
    bool Ends() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        const bool ended = program_->WaitForExit(30000);
        // window_ is cleared only on exit, so TearDown still closes a window that did not end.
        if (ended) window_ = nullptr;
        return ended;
    }

    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(HostileInput, AMenuFileOfOddShapesOpensAndIsLeftAsItWas) {
    ScratchFolder scratch;
    const std::string file = scratch.Path("Hostile.tkm");
    // The path is 3 + (2^20 − 3) = 1048576 characters and the caption is also 1048576. M2 and M3
    // name each other as parent, M4 names itself, M5 names an absent parent, two elements carry
    // the 32-bit extremes, and the last element repeats M1.
    const std::string bytes =
        "<menus>" + Element("1", "M1", "M0", "C:\\" + std::string((1 << 20) - 3, 'p'), "0", std::string(1 << 20, 'c')) +
        Element("2", "M2", "M3", "", "0", "cycle a") + Element("3", "M3", "M2", "", "0", "cycle b") +
        Element("4", "M4", "M4", "", "0", "self") + Element("5", "M5", "M99", "", "0", "orphan") +
        Element("-2147483648", "M-2147483648", "M0", "", "-2147483648", "lowest") +
        Element("2147483647", "M2147483647", "M0", "", "2147483647", "highest") +
        Element("6", "M1", "M0", "", "0", "a repeated key") + "</menus>";
    WriteFile(file, bytes);

    Start(L"/f\"" + win::Widen(file) + L"\"");
    // Expects 8 rows; both the check and the failure message open every branch first, so deep
    // nodes are counted.
    EXPECT_TRUE(PumpUntil([&] { return TreeCountOpened() == 8; }, 30000))
        << "the root and seven entries; " << TreeCountOpened();
    EXPECT_TRUE(Responds());
    ASSERT_TRUE(Ends());
    EXPECT_EQ(ReadFile(file), bytes) << "an unchanged menu is not written";
    // The program must not have created a first backup beside the file either.
    EXPECT_FALSE(ReadFile(file + ".backups\\Hostile.1.tkm"));
}

// A "WinHandle" left by a copy that ended without unloading may name nothing, or by now another
// program's window: a start with a path must not send it there, and adds the entry itself.
TEST_F(HostileInput, AStaleOrForeignWinHandleIsNotHandedAnything) {
    // A hidden window owned by this thread, standing in for some other program's window.
    HWND foreign = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(foreign);
    gStaticProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(foreign, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountClicks)));
    // Each pass stores one WinHandle value: the foreign window's real handle as decimal text, then
    // a fixed number.
    for (const std::string& stored : {std::to_string(reinterpret_cast<std::uintptr_t>(foreign)), std::string("12345678")}) {
        SCOPED_TRACE(stored);
        StoreSetting(L"Settings", L"WinHandle", stored);
        Start(L"C:\\windows");
        // 2 rows: the root plus the entry added for C:\windows.
        EXPECT_TRUE(PumpUntil([&] { return TreeCount() == 2; }, 30000)) << "the entry is added here";
        EXPECT_TRUE(Responds());
        EXPECT_EQ(Setting(L"Settings", L"Command"), "");
        ASSERT_TRUE(Ends());
        // Cleared on each pass, so the second value starts from the same state as the first.
        RemoveFile(ProgramFolder() + "\\Untitled.tkm");
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovrinkits");
    }
    // Pumps this thread's queue so that anything posted to foreign reaches CountClicks before the
    // count is read.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(gClicksOnForeign, 0) << "nothing was sent to it";
    DestroyWindow(foreign);
}
