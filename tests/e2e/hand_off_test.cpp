// The real TovrinKits.exe started beside a running copy: a stand-in that holds the mutex and a
// marked window and records what arrives, and the real program as the running copy.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hand_off.h"
#include "e2e/process.h"

namespace {

constexpr DWORD kExitTimeoutMs = 15000;

struct Received {
    std::vector<std::string> payloads;  // bytes of each WM_COPYDATA
    std::vector<DWORD> sizes;           // cbData
    std::vector<ULONG_PTR> tags;        // dwData
    int restores = 0;                   // WM_SYSCOMMAND SC_RESTORE
};

LRESULT CALLBACK StandInProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* received = reinterpret_cast<Received*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (received && message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        received->payloads.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
        received->sizes.push_back(data->cbData);
        received->tags.push_back(data->dwData);
        return 0;
    }
    if (received && message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) ++received->restores;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Plays the running copy: holds the instance mutex and, once Mark() ran, a marked window.
class RunningCopyStandIn {
public:
    RunningCopyStandIn() {
        mutex_.reset(CreateMutexA(nullptr, TRUE, kInstanceMutex));
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &StandInProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TkStandIn";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, L"TkStandIn", L"stand-in", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
    }
    ~RunningCopyStandIn() {
        DestroyWindow(window_);
        if (mutex_) ReleaseMutex(mutex_.get());
    }

    void Mark() { SetPropA(window_, kInstanceMarker, reinterpret_cast<HANDLE>(1)); }
    HWND Window() const { return window_; }

    Received received;

private:
    UniqueHandle mutex_;
    HWND window_ = nullptr;
};

class LaterCopy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test"; }

    // Starts the program with the arguments and waits, pumping the stand-in's messages, until it ends.
    void RunLaterCopy(const std::wstring& arguments) {
        Program later(arguments);
        ASSERT_TRUE(later.Started());
        ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs)) << "the later copy must end";
        EXPECT_EQ(later.ExitCode(), 0u);
    }

    RunningCopyStandIn running;
};

}  // namespace

TEST_F(LaterCopy, HandsItsArgumentTextOverWithoutTerminator) {
    running.Mark();
    ShowWindow(running.Window(), SW_SHOW);
    RunLaterCopy(L"/m");
    ASSERT_EQ(running.received.payloads.size(), 1u);
    EXPECT_EQ(running.received.payloads[0], "/m");
    EXPECT_EQ(running.received.sizes[0], 2u);
    EXPECT_EQ(running.received.tags[0], 0u);
    EXPECT_EQ(running.received.restores, 0);
}

TEST_F(LaterCopy, SendsTheArgumentTextInTheCodePageAsTheCommandLineHasIt) {
    running.Mark();
    RunLaterCopy(L"C:\\Caf\u00E9 Menus\\  two  blanks ");
    ASSERT_EQ(running.received.payloads.size(), 1u);
    EXPECT_EQ(running.received.payloads[0], "C:\\Caf\xE9 Menus\\  two  blanks ");
}

TEST_F(LaterCopy, WithNothingToSayAHiddenRunningWindowGetsOneZeroByte) {
    running.Mark();
    ASSERT_FALSE(IsWindowVisible(running.Window()));
    RunLaterCopy(L"");
    ASSERT_EQ(running.received.payloads.size(), 1u);
    EXPECT_EQ(running.received.payloads[0], std::string(1, '\0'));
    EXPECT_EQ(running.received.sizes[0], 1u);
    EXPECT_EQ(running.received.tags[0], 0u);
}

TEST_F(LaterCopy, WithNothingToSayAVisibleRunningWindowIsBroughtForward) {
    running.Mark();
    ShowWindow(running.Window(), SW_SHOW);
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    PumpUntil([&] { return GetForegroundWindow() == other; }, 2000);
    ASSERT_EQ(GetForegroundWindow(), other);

    RunLaterCopy(L"");

    EXPECT_TRUE(running.received.payloads.empty()) << "no hand-off is sent";
    EXPECT_EQ(running.received.restores, 0);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == running.Window(); }, 2000));
    DestroyWindow(other);
}

TEST_F(LaterCopy, AMinimisedRunningWindowIsRestored) {
    running.Mark();
    ShowWindow(running.Window(), SW_SHOWMINIMIZED);
    ASSERT_TRUE(IsIconic(running.Window()));
    RunLaterCopy(L"");
    EXPECT_EQ(running.received.restores, 1);
    EXPECT_TRUE(running.received.payloads.empty());
}

TEST_F(LaterCopy, WaitsForARunningCopyThatIsStillStarting) {
    Program later(L"/m");
    ASSERT_TRUE(later.Started());
    // The running copy marks its window only after a while, as a slow start-up would.
    PumpUntil([] { return false; }, 1500);
    running.Mark();
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
    ASSERT_EQ(running.received.payloads.size(), 1u);
    EXPECT_EQ(running.received.payloads[0], "/m");
}

TEST_F(LaterCopy, EndsQuietlyWhenNoRunningWindowAppears) {
    Program later(L"/m");
    ASSERT_TRUE(later.Started());
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(later.ExitCode(), 0u);
    EXPECT_TRUE(running.received.payloads.empty());
}

TEST_F(LaterCopy, AnUnquotedProgramPathWithBlanksIsSkippedWhole) {
    running.Mark();
    // The program's path as a shell entry may write it: unquoted. The harness path has no
    // blanks, so a blank-separated argument that looks like a path shows the split.
    Program later = Program::WithCommandLine(ProgramPath() + L" C:\\Some Folder\\");
    ASSERT_TRUE(later.Started());
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
    ASSERT_EQ(running.received.payloads.size(), 1u);
    EXPECT_EQ(running.received.payloads[0], "C:\\Some Folder\\");
}

// --- the real program as the running copy -------------------------------------------------

namespace {

HWND MarkedWindowOf(DWORD processId) {
    for (HWND window : MarkedWindows()) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

}  // namespace

class RunningCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        first_ = std::make_unique<Program>(L"");
        ASSERT_TRUE(first_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(first_->Id())) != nullptr; }, 15000));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, 5000));
    }
    void TearDown() override {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (first_) first_->WaitForExit(5000);
    }

    bool Responds() {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) != 0;
    }

    std::unique_ptr<Program> first_;
    HWND window_ = nullptr;
};

TEST_F(RunningCopy, ASecondStartEndsAndMakesNoSecondWindow) {
    Program second(L"");
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(MarkedWindows(), std::vector<HWND>{window_});
    EXPECT_EQ(MarkedWindowOf(second.Id()), nullptr);

    Program third(L"/m");
    EXPECT_TRUE(third.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(MarkedWindows(), std::vector<HWND>{window_});
    EXPECT_TRUE(Responds());
}

TEST_F(RunningCopy, HostileHandOffsAreIgnored) {
    std::string huge(kMaxPayloadBytes + 1, 'x');
    const std::vector<std::pair<DWORD, void*>> payloads = {
        {0, nullptr},
        {0, huge.data()},
        {static_cast<DWORD>(huge.size()), huge.data()},
        {0x80000000u, nullptr},  // negative as a signed count
    };
    for (const auto& [size, data] : payloads) {
        COPYDATASTRUCT cds{};
        cds.dwData = 7;
        cds.cbData = size;
        cds.lpData = data;
        DWORD_PTR answer = 1;
        SendMessageTimeoutW(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &answer);
        EXPECT_EQ(answer, 0u);
        EXPECT_TRUE(Responds());
    }
    DWORD owner = 0;
    GetWindowThreadProcessId(window_, &owner);
    EXPECT_EQ(owner, first_->Id());
}

TEST_F(RunningCopy, CarriesOutAHandedOverCommand) {
    ShowWindow(window_, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, 5000));
    Program later(L"/m");
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, 5000)) << "\"/m\" shows the window";
    wchar_t caption[64] = {};
    GetWindowTextW(window_, caption, 64);
    EXPECT_STREQ(caption, L"Tovrin Kits 1.0");
}
