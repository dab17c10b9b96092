#include "app/hand_off_receiver_win32.h"

#include <cstdint>

#include "win/errors.h"

void WindowHandOffChannel::ReleaseSender() {
    // FALSE when the message was posted or came from this thread: nobody waits then.
    win::IgnoreFailure(ReplyMessage(0));
}

bool WindowHandOffChannel::RequestDelivery() {
    return PostMessageW(window_, kHandOffArrived, 0, 0) != FALSE;
}

LRESULT ReceiveCopyData(HandOffReceiver& receiver, HWND window, LPARAM lParam) noexcept {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data) return 0;
    WindowHandOffChannel channel(window);
    try {
        // cbData is a signed count on the wire.
        win::IgnoreFailure(receiver.Receive(channel, static_cast<int32_t>(data->cbData), data->lpData));
    } catch (...) {
        // Out of memory for the copy: the hand-off is dropped like any other unusable one.
        return 0;
    }
    return 0;
}
