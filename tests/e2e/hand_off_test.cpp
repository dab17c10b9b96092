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

// How the stand-in holds the instance mutex's name.
enum class NameHeld {
    AsMutex,          // as the program does
    AsDeniedMutex,    // as a mutex whose security lets nobody open it (an elevated first copy)
    AsOtherObject,    // as an event, so that no mutex of that name can be created or opened
};

// Holds the name as `how` says; answers the handle.
HANDLE HoldInstanceName(NameHeld how) {
    switch (how) {
        case NameHeld::AsMutex:
            return CreateMutexA(nullptr, TRUE, kInstanceMutex);
        case NameHeld::AsDeniedMutex: {
            // An empty access list grants nothing to anybody; the creator still gets its handle.
            SECURITY_DESCRIPTOR descriptor;
            ACL acl;
            InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
            InitializeAcl(&acl, sizeof acl, ACL_REVISION);
            SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
            SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
            return CreateMutexA(&attributes, TRUE, kInstanceMutex);
        }
        case NameHeld::AsOtherObject:
            return CreateEventA(nullptr, TRUE, FALSE, kInstanceMutex);
    }
    return nullptr;
}

// Plays the running copy: holds the instance mutex and, once Mark() ran, a marked window.
class RunningCopyStandIn {
public:
    explicit RunningCopyStandIn(NameHeld how = NameHeld::AsMutex) : how_(how) {
        mutex_.reset(HoldInstanceName(how));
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
        if (mutex_ && how_ != NameHeld::AsOtherObject) ReleaseMutex(mutex_.get());
    }

    void Mark() { SetPropA(window_, kInstanceMarker, reinterpret_cast<HANDLE>(1)); }
    HWND Window() const { return window_; }

    Received received;

private:
    NameHeld how_;
    UniqueHandle mutex_;
    HWND window_ = nullptr;
};

// A running copy whose thread has stopped taking messages, its marked window minimised.
class HungRunningWindow {
public:
    HungRunningWindow() {
        ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        release_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        thread_.reset(CreateThread(nullptr, 0, &HungRunningWindow::Run, this, 0, nullptr));
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~HungRunningWindow() {
        SetEvent(release_.get());
        WaitForSingleObject(thread_.get(), 10000);
    }
    HungRunningWindow(const HungRunningWindow&) = delete;
    HungRunningWindow& operator=(const HungRunningWindow&) = delete;

    [[nodiscard]] bool Minimised() const { return minimised_; }

private:
    static DWORD WINAPI Run(void* parameter) {
        auto& self = *static_cast<HungRunningWindow*>(parameter);
        HWND window = CreateWindowExW(0, L"STATIC", L"hung", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        SetPropA(window, kInstanceMarker, reinterpret_cast<HANDLE>(1));
        ShowWindow(window, SW_SHOWMINIMIZED);
        self.minimised_ = PumpUntil([&] { return IsIconic(window) != FALSE; }, 2000);
        SetEvent(self.ready_.get());
        // Hung: no message is taken until the test lets go.
        WaitForSingleObject(self.release_.get(), INFINITE);
        PumpUntil([] { return false; }, 100);
        DestroyWindow(window);
        return 0;
    }

    UniqueHandle ready_, release_, thread_;
    bool minimised_ = false;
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

TEST_F(LaterCopy, AHungRunningCopyDoesNotKeepItWaiting) {
    HungRunningWindow hung;  // the stand-in's own window stays unmarked: this one is found
    ASSERT_TRUE(hung.Minimised());
    const ULONGLONG started = GetTickCount64();
    Program later(L"");
    ASSERT_TRUE(later.Started());
    EXPECT_TRUE(later.WaitForExit(kHandOffTimeoutMs + 4000)) << "the restore waits no longer than a hand-off";
    RecordProperty("milliseconds", static_cast<int>(GetTickCount64() - started));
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

// --- an instance mutex that cannot be taken ---------------------------------------------------

namespace {

// Starts the program with `arguments`, pumping this thread's messages until it ends.
void RunLaterCopyBeside(const std::wstring& arguments) {
    Program later(arguments);
    ASSERT_TRUE(later.Started());
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs)) << "the later copy must end";
    EXPECT_EQ(later.ExitCode(), 0u);
}

}  // namespace

TEST(LaterCopyBehindAnUnusableMutex, AMutexItMayNotOpenMeansAnotherCopyRuns) {
    RunningCopyStandIn running(NameHeld::AsDeniedMutex);
    UniqueHandle probe(CreateMutexA(nullptr, TRUE, kInstanceMutex));
    if (probe || GetLastError() != ERROR_ACCESS_DENIED) GTEST_SKIP() << "this system does not deny the open";
    running.Mark();
    RunLaterCopyBeside(L"/m");
    ASSERT_EQ(running.received.payloads.size(), 1u) << "the later copy handed over instead of running";
    EXPECT_EQ(running.received.payloads[0], "/m");
    EXPECT_EQ(MarkedWindows(), std::vector<HWND>{running.Window()});
}

// The running copy may still be starting, its window not yet marked: the later copy must not
// take the refused mutex for a broken one and start a second copy of its own.
TEST(LaterCopyBehindAnUnusableMutex, AMutexItMayNotOpenWithNoMarkedWindowYetStartsNoSecondCopy) {
    RunningCopyStandIn running(NameHeld::AsDeniedMutex);
    UniqueHandle probe(CreateMutexA(nullptr, TRUE, kInstanceMutex));
    if (probe || GetLastError() != ERROR_ACCESS_DENIED) GTEST_SKIP() << "this system does not deny the open";
    Program later(L"/m");
    ASSERT_TRUE(later.Started());
    HWND own = nullptr;
    const auto ended = [&] {
        own = MarkedWindowOf(later.Id());
        return own != nullptr || later.WaitForExit(0);
    };
    PumpUntil(ended, kExitTimeoutMs);
    EXPECT_EQ(own, nullptr) << "a second copy started";
    if (own) PostMessageW(own, WM_CLOSE, 0, 0);
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
}

TEST(LaterCopyBehindAnUnusableMutex, ABrokenMutexHandsOverToAMarkedWindow) {
    RunningCopyStandIn running(NameHeld::AsOtherObject);
    running.Mark();
    RunLaterCopyBeside(L"/m");
    ASSERT_EQ(running.received.payloads.size(), 1u);
    EXPECT_EQ(running.received.payloads[0], "/m");
}

TEST(LaterCopyBehindAnUnusableMutex, ABrokenMutexWithNoMarkedWindowStillLetsTheProgramStart) {
    RunningCopyStandIn running(NameHeld::AsOtherObject);
    Program copy(L"");
    ASSERT_TRUE(copy.Started());
    HWND window = nullptr;
    const auto itsWindow = [&] { return (window = MarkedWindowOf(copy.Id())) != nullptr; };
    EXPECT_TRUE(PumpUntil(itsWindow, kFindWindowPatienceMs + 10000)) << "it runs as the first copy once no running copy showed up";
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(copy.WaitForExit(5000));
}

// --- the real program as the running copy -------------------------------------------------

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

    void HideWindow() {
        ShowWindow(window_, SW_HIDE);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, 5000));
    }

    std::wstring Caption() {
        wchar_t caption[64] = {};
        GetWindowTextW(window_, caption, 64);
        return caption;
    }

    // One hand-off as a later copy sends it, with whatever size and data.
    bool SendCopyData(DWORD size, void* data, DWORD_PTR* answer = nullptr) {
        COPYDATASTRUCT cds{};
        cds.cbData = size;
        cds.lpData = data;
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000,
                                   answer ? answer : &ignored) != 0;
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

TEST_F(RunningCopy, HostileHandOffsHaveNoEffectAndAnAcceptedOneStillDoes) {
    HideWindow();
    SetWindowTextW(window_, L"before");
    std::string huge(kMaxPayloadBytes + 1, 'x');
    huge.replace(0, 2, "/m");
    char showCommand[] = {'/', 'm'};
    const std::vector<std::pair<DWORD, void*>> payloads = {
        {0, nullptr},
        {0, showCommand},
        {2, nullptr},
        {static_cast<DWORD>(huge.size()), huge.data()},
        {0x80000000u, nullptr},  // negative as a signed count
    };
    for (const auto& [size, data] : payloads) {
        DWORD_PTR answer = 1;
        EXPECT_TRUE(SendCopyData(size, data, &answer)) << "cbData " << size;
        EXPECT_EQ(answer, 0u);
    }
    // Carried out in the order received: once this one ran, anything taken before it ran too.
    std::string noSuchFile = "/fC:\\no such folder\\none.tkm";
    ASSERT_TRUE(SendCopyData(static_cast<DWORD>(noSuchFile.size()), noSuchFile.data()));
    EXPECT_TRUE(PumpUntil([&] { return Caption() == L"Tovrin Kits 1.0"; }, 5000)) << "the accepted text ran";
    EXPECT_FALSE(IsWindowVisible(window_)) << "no hostile payload showed the window";

    ASSERT_TRUE(SendCopyData(2, showCommand));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, 5000)) << "\"/m\" still shows it";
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
