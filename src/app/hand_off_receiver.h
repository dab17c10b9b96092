#pragma once
// The running copy's side of the hand-off: takes a later copy's payload out of its message,
// releases the sender, and carries the text out later from this copy's own message queue.

#include <cstdint>
#include <string>
#include <deque>

#include "app/hand_off.h"
#include "model/code_page.h"

// What the receiver needs from the window system.
class HandOffChannel {
public:
    virtual ~HandOffChannel() = default;
    // Answers the message being received: its sender goes on from here.
    virtual void ReleaseSender() = 0;
    // Asks for DeliverReceived to be called from this copy's own message queue; false when the
    // request could not be queued.
    virtual bool RequestDelivery() = 0;
};

class HandOffReceiver {
public:
    HandOffReceiver(const CodePage& codePage, CommandQueue& commands) : codePage_(codePage), commands_(commands) {}
    HandOffReceiver(const HandOffReceiver&) = delete;
    HandOffReceiver& operator=(const HandOffReceiver&) = delete;

    // One received payload: `cbData` is the signed count as it arrived, `lpData` the sender's
    // bytes, readable only until the sender is released. Answers whether it was taken.
    bool Receive(HandOffChannel& channel, int32_t cbData, const void* lpData);

    // Hands everything received so far, oldest first, to the command queue.
    void DeliverReceived();

    // The window is going: nothing received from now on is kept, nothing kept is delivered.
    void Close();

    [[nodiscard]] std::size_t Waiting() const { return received_.size(); }

private:
    const CodePage& codePage_;
    CommandQueue& commands_;
    // The copies live here, not in the delivery request: a request that never arrives (the
    // window was destroyed first) leaves nothing behind.
    std::deque<std::string> received_;
    bool closed_ = false;
};
