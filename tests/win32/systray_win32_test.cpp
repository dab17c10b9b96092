// The tray window and its icon on the real platform: the window the shell talks to, the icon
// the shell holds, and the notifications turned into events.

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tray/systray.h"
#include "tray/systray_win32.h"
#include "win/text.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What reached the shell through the program's icon call.
struct ShellCall {
    DWORD message;
    std::vector<std::uint8_t> record;
};
std::vector<ShellCall> gShellCalls;

BOOL WINAPI RecordingNotifyIcon(DWORD message, PNOTIFYICONDATAA data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    gShellCalls.push_back({message, std::vector<std::uint8_t>(bytes, bytes + data->cbSize)});
    return Shell_NotifyIconA(message, data);
}

std::vector<DWORD> ShellMessages() {
    std::vector<DWORD> messages;
    for (const ShellCall& call : gShellCalls) messages.push_back(call.message);
    return messages;
}

// Whether the shell holds the icon of `trayWindow`: only an icon it holds can be changed.
bool ShellHoldsIcon(HWND trayWindow, HICON icon) {
    NotifyIconRecord record = MakeNotifyIconRecord(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(trayWindow)),
                                                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon)));
    return Shell_NotifyIconA(NIM_MODIFY, reinterpret_cast<PNOTIFYICONDATAA>(&record)) != FALSE;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    MSG message;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

std::string Caption(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return win::Narrow(text);
}

LRESULT CALLBACK PlainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A stand-in for the main window: a window whose class carries the icons.
class SysTrayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gShellCalls.clear();
        smallIcon_ = LoadIconW(nullptr, IDI_INFORMATION);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &PlainProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hIconSm = smallIcon_;
        windowClass.lpszClassName = L"SysTrayTestMain";
        RegisterClassExW(&windowClass);
        main_ = CreateWindowExW(0, L"SysTrayTestMain", L"Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(main_, nullptr);
        tray_ = std::make_unique<SysTrayWindow>(
            GetModuleHandleW(nullptr), main_,
            [this](const SysTrayEvent& event) {
                events_.push_back(event);
                foregroundAtEvent_.push_back(GetForegroundWindow());
                if (onEvent_) onEvent_(event);
            },
            &RecordingNotifyIcon);
        ASSERT_NE(tray_->Handle(), nullptr);
    }
    void TearDown() override {
        tray_.reset();
        if (main_) DestroyWindow(main_);
    }

    // Posts a notification of the icon, the way the shell delivers it.
    void Notify(UINT mouseMessage) { PostMessageW(tray_->Handle(), WM_MOUSEMOVE, 0, mouseMessage); }

    HWND main_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::unique_ptr<SysTrayWindow> tray_;
    std::vector<SysTrayEvent> events_;
    std::vector<HWND> foregroundAtEvent_;
    std::function<void(const SysTrayEvent&)> onEvent_;
};

}  // namespace

TEST_F(SysTrayWindowTest, TheTrayWindowIsHiddenBorderlessOutOfTheTaskbarAndOwnedByNobody) {
    HWND tray = tray_->Handle();
    EXPECT_TRUE(IsWindow(tray));
    EXPECT_FALSE(IsWindowVisible(tray));
    EXPECT_EQ(Caption(tray), "Systray");
    const LONG style = GetWindowLongW(tray, GWL_STYLE), extended = GetWindowLongW(tray, GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_CHILD), WS_POPUP);
    EXPECT_EQ(style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VISIBLE), 0);
    EXPECT_EQ(extended & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(tray, GW_OWNER), nullptr);
    EXPECT_EQ(GetAncestor(tray, GA_PARENT), GetDesktopWindow());
    // The icon is the main window's, the small one its caption shows.
    EXPECT_EQ(tray_->Icon(), smallIcon_);
}

TEST_F(SysTrayWindowTest, TheShellTakesTheEightyEightByteRecordAndLetsTheIconGoAgain) {
    HWND tray = tray_->Handle();
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_)) << "no icon before it is added";
    EXPECT_TRUE(UpdateTrayIcon(NIM_ADD, tray, smallIcon_));
    EXPECT_TRUE(ShellHoldsIcon(tray, smallIcon_));
    EXPECT_TRUE(UpdateTrayIcon(NIM_DELETE, tray, smallIcon_));
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
}

TEST_F(SysTrayWindowTest, AddIconHandsTheShellTheRecordOfTheTrayWindowAndTheMainWindowsIcon) {
    tray_->AddIcon();
    ASSERT_THAT(ShellMessages(), ElementsAre(static_cast<DWORD>(NIM_ADD)));
    const NotifyIconRecord expected =
        MakeNotifyIconRecord(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tray_->Handle())),
                             static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(smallIcon_)));
    std::vector<std::uint8_t> bytes(sizeof expected);
    std::memcpy(bytes.data(), &expected, sizeof expected);
    EXPECT_EQ(gShellCalls[0].record, bytes);
    EXPECT_TRUE(ShellHoldsIcon(tray_->Handle(), smallIcon_));
}

TEST_F(SysTrayWindowTest, UnloadDeletesTheIconAndDestroysTheWindowOnce) {
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    tray_->Unload();
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
    EXPECT_FALSE(IsWindow(tray));
    EXPECT_EQ(tray_->Handle(), nullptr);
    tray_.reset();  // the destructor has nothing left to do
    EXPECT_THAT(ShellMessages(), ElementsAre(static_cast<DWORD>(NIM_ADD), static_cast<DWORD>(NIM_DELETE)));
}

TEST_F(SysTrayWindowTest, TheReleasedTrayWindowTakesItsIconWithIt) {
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    tray_.reset();
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
    EXPECT_FALSE(IsWindow(tray));
}

TEST_F(SysTrayWindowTest, NotificationsBecomeEventsAndTheRightButtonBringsTheTrayWindowForwardFirst) {
    tray_->AddIcon();
    // Another window in the foreground, as when the user works elsewhere and clicks the icon.
    ShowWindow(main_, SW_SHOW);
    SetForegroundWindow(main_);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == main_; }));

    Notify(WM_LBUTTONUP);
    Notify(0x0207);  // the middle button: nothing
    Notify(WM_RBUTTONUP);
    Notify(WM_LBUTTONDOWN);
    Notify(WM_MOUSEMOVE);
    Notify(WM_RBUTTONDBLCLK);
    ASSERT_TRUE(PumpUntil([&] { return events_.size() >= 5; }));
    EXPECT_THAT(events_, ElementsAre(SysTrayEvent{SysTrayEventKind::MouseUp, 1, false},
                                     SysTrayEvent{SysTrayEventKind::MouseUp, 2, true},
                                     SysTrayEvent{SysTrayEventKind::MouseDown, 1, false},
                                     SysTrayEvent{SysTrayEventKind::MouseMove, 0, false},
                                     SysTrayEvent{SysTrayEventKind::DoubleClick, 2, false}));
    EXPECT_EQ(foregroundAtEvent_[0], main_) << "the left button leaves the foreground alone";
    EXPECT_EQ(foregroundAtEvent_[1], tray_->Handle()) << "the tray window is forward when the right button's event comes";
}

TEST_F(SysTrayWindowTest, ANewTaskbarGetsTheIconAgain) {
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    // The shell restarted: its new taskbar holds none of the old icons.
    NotifyIconRecord record = MakeNotifyIconRecord(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tray)),
                                                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(smallIcon_)));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, reinterpret_cast<PNOTIFYICONDATAA>(&record)));
    ASSERT_FALSE(ShellHoldsIcon(tray, smallIcon_));

    PostMessageW(tray, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return gShellCalls.size() >= 2; }));
    EXPECT_THAT(ShellMessages(), ElementsAre(static_cast<DWORD>(NIM_ADD), static_cast<DWORD>(NIM_ADD)));
    EXPECT_TRUE(ShellHoldsIcon(tray, smallIcon_));
    EXPECT_THAT(events_, IsEmpty());
}

TEST_F(SysTrayWindowTest, AHandlerThatEndsTheProgramMayReleaseTheTrayWindow) {
    // A choice in the tray menu ("E&xit") unloads the main window, and with it the tray window,
    // while the tray window is still handling the click that popped the menu up.
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    onEvent_ = [this](const SysTrayEvent&) { tray_.reset(); };
    Notify(WM_RBUTTONUP);
    Notify(WM_LBUTTONUP);  // arrives at no window
    ASSERT_TRUE(PumpUntil([&] { return !tray_; }));
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_FALSE(IsWindow(tray));
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
}

TEST_F(SysTrayWindowTest, ACloseFromOutsideLeavesTheTrayWindowAndItsIconInPlace) {
    // A polite end from outside (taskkill without /f, a task manager) posts WM_CLOSE to every
    // top-level window of the program, the hidden tray window too. The tray window goes only with
    // the main window's unload: closed on its own, it would take the icon away while the program
    // runs on, and the unload would then find no window whose icon it could delete.
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    PostMessageW(tray, WM_CLOSE, 0, 0);
    PostMessageW(tray, WM_MOUSEMOVE, 0, WM_LBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty() || !IsWindow(tray); }));
    EXPECT_TRUE(IsWindow(tray));
    EXPECT_EQ(tray_->Handle(), tray);
    EXPECT_TRUE(ShellHoldsIcon(tray, smallIcon_));
    tray_->Unload();
    EXPECT_THAT(ShellMessages(), ElementsAre(static_cast<DWORD>(NIM_ADD), static_cast<DWORD>(NIM_DELETE)));
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
}

namespace {

// A handler's captured state that notes where it is destroyed: a handler whose own object was
// destroyed while it ran would go on with freed captures.
std::vector<const void*> gWitnessesGone;
struct Witness {
    ~Witness() { gWitnessesGone.push_back(this); }
};

}  // namespace

TEST_F(SysTrayWindowTest, TheHandlerThatReleasesTheTrayWindowRunsOnWithItsCapturesAlive) {
    tray_.reset();
    gWitnessesGone.clear();
    bool capturesGoneUnderHandler = true;
    bool* verdict = &capturesGoneUnderHandler;
    const Witness witness;
    tray_ = std::make_unique<SysTrayWindow>(
        GetModuleHandleW(nullptr), main_,
        [this, witness, verdict](const SysTrayEvent&) {
            const void* mine = &witness;
            bool* answer = verdict;
            gWitnessesGone.clear();
            tray_.reset();  // "E&xit" from the tray menu unloads the main window and its tray window
            answer[0] = std::find(gWitnessesGone.begin(), gWitnessesGone.end(), mine) != gWitnessesGone.end();
        },
        &RecordingNotifyIcon);
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    Notify(WM_RBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return !tray_; }));
    EXPECT_FALSE(capturesGoneUnderHandler);
    EXPECT_FALSE(IsWindow(tray));
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
}

TEST_F(SysTrayWindowTest, TheShellsBroadcastReachesTheHiddenTrayWindowAndASecondOneAddsNoSecondIcon) {
    // At a logon start the shell may not be up when the program adds its icon: the add fails, and
    // the shell's broadcast of its new taskbar, which also reaches hidden windows, brings it in.
    tray_->AddIcon();
    HWND tray = tray_->Handle();
    NotifyIconRecord record = MakeNotifyIconRecord(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tray)),
                                                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(smallIcon_)));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, reinterpret_cast<PNOTIFYICONDATAA>(&record)));
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    SendNotifyMessageW(HWND_BROADCAST, taskbarCreated, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return gShellCalls.size() >= 2; }));
    EXPECT_TRUE(ShellHoldsIcon(tray, smallIcon_));
    // The same message once more (the shell sends it again, or another program does): the shell
    // refuses the second add of an icon it holds, and one delete clears it.
    SendNotifyMessageW(HWND_BROADCAST, taskbarCreated, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return gShellCalls.size() >= 3; }));
    tray_->Unload();
    EXPECT_THAT(ShellMessages(), ElementsAre(static_cast<DWORD>(NIM_ADD), static_cast<DWORD>(NIM_ADD),
                                             static_cast<DWORD>(NIM_ADD), static_cast<DWORD>(NIM_DELETE)));
    EXPECT_FALSE(ShellHoldsIcon(tray, smallIcon_));
}
