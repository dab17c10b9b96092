#include "app/hand_off_receiver.h"


// The text is copied before the sender is released (its bytes are gone after that), and no
// command runs inside the sender's message: a command that asks the user something or makes a
// call of its own would otherwise hold the sender, or fail inside a message that is still being
// sent.
bool HandOffReceiver::Receive(HandOffChannel& channel, int32_t cbData, const void* lpData) {
    if (closed_ || !lpData || !AcceptPayloadSize(cbData)) return false;
    const std::string_view bytes(static_cast<const char*>(lpData), static_cast<std::size_t>(cbData));
    received_.push_back(codePage_.Decode(bytes));
    channel.ReleaseSender();
    // A request that could not be queued is made up for by the next one: every delivery takes
    // everything that waits.
    (void)channel.RequestDelivery();
    return true;
}

// One at a time from the front: a command that lets messages through may receive and deliver
// more texts meanwhile, and those must still come after the ones that waited here before them.
void HandOffReceiver::DeliverReceived() {
    while (!closed_ && !received_.empty()) {
        std::string text = std::move(received_.front());
        received_.pop_front();
        commands_.Receive(std::move(text));
    }
}

void HandOffReceiver::Close() {
    closed_ = true;
    received_.clear();
    commands_.Close();
}
