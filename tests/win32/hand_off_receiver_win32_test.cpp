// The receiver on a real window, wired as the main window wires it: the sender of a hand-off
// must go on while the command it brought is still running, a flood of hand-offs while a command
// waits keeps a bounded amount, and a refused delivery message is made up for by the timer.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/hand_off_receiver_win32.h"
#include "win/unique.h"
#include "win/windows_code_page.h"

namespace {

using UniqueEvent = win::Unique<HANDLE, &CloseHandle>;

// A window on a thread of its own whose commands wait until the test lets them finish, as a
// command that asks the user something would; with `pumping`, letting messages through meanwhile
// as a message box does.
class ReceiverThread {
public:
    explicit ReceiverThread(bool pumping = false) : pumping_(pumping) {
        thread_ = std::thread([this] { Run(); });
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~ReceiverThread() {
        SetEvent(finish_.get());
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    ReceiverThread(const ReceiverThread&) = delete;
    ReceiverThread& operator=(const ReceiverThread&) = delete;

    [[nodiscard]] HWND Window() const { return window_; }
    void LetCommandsFinish() { SetEvent(finish_.get()); }
    bool WaitUntilFinished(DWORD ms) { return WaitForSingleObject(finished_.get(), ms) == WAIT_OBJECT_0; }
    bool WaitUntilRunning(DWORD ms) { return WaitForSingleObject(running_.get(), ms) == WAIT_OBJECT_0; }
    // Before the text is sent: its sender is released before it runs.
    void WatchFor(const char* last) { last_ = last; }
    bool WaitUntilWatchedRan(DWORD ms) { return WaitForSingleObject(ranLast_.get(), ms) == WAIT_OBJECT_0; }

    std::atomic<bool> commandFinished{false};
    std::vector<std::string> ran;  // read after WaitUntilFinished

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
        auto* self = reinterpret_cast<ReceiverThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) {
            LRESULT result = 0;
            if (HandleHandOffMessage(self->receiver_, window, message, wParam, lParam, result)) return result;
            switch (message) {
                case WM_DESTROY:
                    self->receiver_.Close();
                    PostQuitMessage(0);
                    return 0;
                default:
                    break;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &ReceiverThread::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TkHandOffReceiverTest";
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, L"TkHandOffReceiverTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        commands_.RunStartup("");  // the window's own command line: nothing to wait for
        startedUp_ = true;
        window_ = window;
        SetEvent(ready_.get());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    }

    void RunCommand(const std::string& text) {
        if (!startedUp_) return;
        SetEvent(running_.get());
        if (pumping_) {
            const HANDLE finish = finish_.get();
            while (MsgWaitForMultipleObjects(1, &finish, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
                MSG message;
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            }
        } else {
            WaitForSingleObject(finish_.get(), 10000);
        }
        ran.push_back(text);
        if (const char* last = last_; last && text == last) SetEvent(ranLast_.get());
        commandFinished = true;
        SetEvent(finished_.get());
    }

    UniqueEvent ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueEvent finish_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueEvent finished_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueEvent running_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueEvent ranLast_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<const char*> last_{nullptr};
    const bool pumping_;
    win::WindowsCodePage codePage_;
    CommandQueue commands_{[this](const std::string& text) { RunCommand(text); }};
    HandOffReceiver receiver_{codePage_, commands_};
    bool startedUp_ = false;
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

bool Send(HWND window, std::string bytes) {
    COPYDATASTRUCT data{0, static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR answer = 1;
    return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 3000,
                               &answer) != 0;
}

}  // namespace

TEST(HandOffReceiverWindow, AFloodWhileACommandWaitsForTheUserKeepsABoundedAmount) {
    ReceiverThread receiver(/*pumping=*/true);
    ASSERT_NE(receiver.Window(), nullptr);
    ASSERT_TRUE(Send(receiver.Window(), "ask the user"));
    ASSERT_TRUE(receiver.WaitUntilRunning(10000));

    // Each sender is released at once, so one process can go on sending. A little less than the
    // largest payload, so that the "/end" below finds room even when it comes before the command
    // has seen that it may finish.
    const std::string largest(kMaxPayloadBytes - 8, 'x');
    int answered = 0;
    for (int i = 0; i < 200; ++i) answered += Send(receiver.Window(), largest) ? 1 : 0;
    EXPECT_EQ(answered, 200) << "a dropped hand-off still releases its sender";

    receiver.LetCommandsFinish();
    // Sent once the kept texts have run, so it finds room again.
    receiver.WatchFor("/end");
    ASSERT_TRUE(Send(receiver.Window(), "/end"));
    ASSERT_TRUE(receiver.WaitUntilWatchedRan(20000));
    const auto kept = std::count(receiver.ran.begin(), receiver.ran.end(), largest);
    EXPECT_EQ(kept, static_cast<std::ptrdiff_t>(kMaxWaitingHandOffBytes / largest.size()));
    EXPECT_EQ(receiver.ran.front(), "ask the user");
    EXPECT_EQ(receiver.ran.back(), "/end");
}

namespace {

// The window's delivery message refused, as by a queue that holds 10,000 posted messages.
class RefusingQueueChannel final : public HandOffChannel {
public:
    explicit RefusingQueueChannel(HWND window) : window_(window) {}
    void ReleaseSender() override {}
    bool RequestDelivery() override { return false; }
    bool RequestDeliveryLater() override { return window_.RequestDeliveryLater(); }

private:
    WindowHandOffChannel window_;
};

struct TimerWindow {
    std::vector<std::string> ran;
    win::WindowsCodePage codePage;
    CommandQueue commands{[this](const std::string& text) { ran.push_back(text); }};
    HandOffReceiver receiver{codePage, commands};

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
        auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        LRESULT result = 0;
        if (self && HandleHandOffMessage(self->receiver, window, message, wParam, lParam, result)) return result;
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

}  // namespace

TEST(HandOffReceiverWindow, ARefusedDeliveryMessageIsMadeUpByTheTimer) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TimerWindow::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TkHandOffTimerTest";
    RegisterClassW(&windowClass);
    TimerWindow state;
    HWND window = CreateWindowExW(0, L"TkHandOffTimerTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    state.commands.RunStartup("");

    RefusingQueueChannel channel(window);
    ASSERT_TRUE(state.receiver.Receive(channel, 2, "/m"));
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (state.ran.size() < 2 && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    EXPECT_THAT(state.ran, ::testing::ElementsAre("", "/m")) << "no second hand-off was needed";
    MSG tick;
    EXPECT_FALSE(PeekMessageW(&tick, window, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "the timer ticks once";
    DestroyWindow(window);
}

TEST(HandOffReceiverWindow, TheSenderGoesOnWhileTheCommandStillRuns) {
    ReceiverThread receiver;
    ASSERT_NE(receiver.Window(), nullptr);
    char text[] = {'/', 'm'};
    COPYDATASTRUCT data{0, sizeof text, text};
    DWORD_PTR answer = 1;
    const bool answered = SendMessageTimeoutW(receiver.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                              SMTO_NORMAL, 3000, &answer) != 0;
    const bool finishedBeforeTheAnswer = receiver.commandFinished;
    text[0] = text[1] = '?';  // the sender's buffer is its own again
    receiver.LetCommandsFinish();

    EXPECT_TRUE(answered) << "the sender waited for the command";
    EXPECT_EQ(answer, 0u);
    EXPECT_FALSE(finishedBeforeTheAnswer);
    ASSERT_TRUE(receiver.WaitUntilFinished(10000)) << "the command runs later, from the receiver's own queue";
    EXPECT_THAT(receiver.ran, ::testing::ElementsAre("/m"));
}
