// The receiver on a real window of another thread, wired as the main window wires it: the
// sender of a hand-off must go on while the command it brought is still running.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
// command that asks the user something would.
class ReceiverThread {
public:
    // Starts the window thread and waits up to 10 seconds for ready_, which Run sets only after
    // the window exists, startup has run and window_ is stored. If that wait times out, Window()
    // can still return null, which the test asserts against.
    ReceiverThread() {
        thread_ = std::thread([this] { Run(); });
        WaitForSingleObject(ready_.get(), 10000);
    }
    // finish_ is set first so that a command blocked in RunCommand returns and the thread gets
    // back to its message loop. WM_CLOSE then goes through DefWindowProcW to WM_DESTROY, which
    // closes the receiver and posts the quit that ends Run, so join can return.
    ~ReceiverThread() {
        SetEvent(finish_.get());
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    ReceiverThread(const ReceiverThread&) = delete;
    ReceiverThread& operator=(const ReceiverThread&) = delete;

    // window_ is atomic because Run stores it on the window thread while the test reads it here.
    [[nodiscard]] HWND Window() const { return window_; }
    void LetCommandsFinish() { SetEvent(finish_.get()); }
    // finished_ is manual-reset, so once RunCommand sets it, this and any later wait succeed at
    // once.
    bool WaitUntilFinished(DWORD ms) { return WaitForSingleObject(finished_.get(), ms) == WAIT_OBJECT_0; }

    // The test reads this right after SendMessageTimeoutW returns, while the window thread may
    // still be inside RunCommand, so it is atomic.
    std::atomic<bool> commandFinished{false};
    std::vector<std::string> ran;  // read after WaitUntilFinished

private:
    // The instance pointer goes into GWLP_USERDATA only after CreateWindowExW returns, so messages
    // that arrive during creation find null and fall through to DefWindowProcW.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
        auto* self = reinterpret_cast<ReceiverThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) {
            switch (message) {
                case WM_COPYDATA:
                    // The receiver answers the sender here; the test expects this answer to be 0
                    // and the command not yet run.
                    return ReceiveCopyData(self->receiver_, window, lParam);
                case kHandOffArrived:
                    // The queued command is delivered here, from this thread's own message loop,
                    // after the WM_COPYDATA reply has already gone back to the sender.
                    self->receiver_.DeliverReceived();
                    return 0;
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

    // The order matters: register, create, attach this, run startup, then publish window_ and
    // signal ready_.
    void Run() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &ReceiverThread::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TkHandOffReceiverTest";
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, L"TkHandOffReceiverTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // This runs while startedUp_ is still false, so any command it passes to RunCommand
        // returns at once instead of waiting on finish_.
        commands_.RunStartup("");  // the window's own command line: nothing to wait for
        startedUp_ = true;
        // window_ is published and ready_ is set last, so the constructor only ever sees a window
        // whose procedure can already reach the receiver.
        window_ = window;
        SetEvent(ready_.get());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    }

    // Blocks the window thread for up to 10 seconds until LetCommandsFinish or the destructor sets
    // finish_, as a command that asks the user would. Only after that are the text recorded and
    // finished_ set.
    void RunCommand(const std::string& text) {
        if (!startedUp_) return;
        WaitForSingleObject(finish_.get(), 10000);
        ran.push_back(text);
        commandFinished = true;
        SetEvent(finished_.get());
    }

    // All three are manual-reset events created unsignalled.
    UniqueEvent ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueEvent finish_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueEvent finished_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win::WindowsCodePage codePage_;
    // Members are built in declaration order, so the events and codePage_ exist before commands_,
    // and receiver_ comes after both of the objects it is given.
    CommandQueue commands_{[this](const std::string& text) { RunCommand(text); }};
    HandOffReceiver receiver_{codePage_, commands_};
    bool startedUp_ = false;
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

}  // namespace

TEST(HandOffReceiverWindow, TheSenderGoesOnWhileTheCommandStillRuns) {
    ReceiverThread receiver;
    ASSERT_NE(receiver.Window(), nullptr);
    char text[] = {'/', 'm'};
    // Two bytes with no terminating zero, so the receiver has to rely on cbData and not on a
    // terminator.
    COPYDATASTRUCT data{0, sizeof text, text};
    // answer starts at 1, so a 0 afterwards shows that the receiver really replied.
    DWORD_PTR answer = 1;
    // The 3-second timeout is shorter than RunCommand's 10-second wait on finish_. If the command
    // ran inside WM_COPYDATA, this call would time out and answered would be false.
    const bool answered = SendMessageTimeoutW(receiver.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                              SMTO_NORMAL, 3000, &answer) != 0;
    // This is read before finish_ is set, so it is true only if the command ran before the reply.
    const bool finishedBeforeTheAnswer = receiver.commandFinished;
    // The buffer is overwritten once the call returns, so a later "/m" in ran shows the bytes were
    // copied during WM_COPYDATA.
    text[0] = text[1] = '?';  // the sender's buffer is its own again
    receiver.LetCommandsFinish();

    EXPECT_TRUE(answered) << "the sender waited for the command";
    EXPECT_EQ(answer, 0u);
    EXPECT_FALSE(finishedBeforeTheAnswer);
    ASSERT_TRUE(receiver.WaitUntilFinished(10000)) << "the command runs later, from the receiver's own queue";
    EXPECT_THAT(receiver.ran, ::testing::ElementsAre("/m"));
}
