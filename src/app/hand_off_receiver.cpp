#include "app/hand_off_receiver.h"


// The text is copied before the sender is released (its bytes are gone after that), and no
// command runs inside the sender's message: a command that asks the user something or makes a
// call of its own would otherwise hold the sender, or fail inside a message that is still being
// sent.
bool HandOffReceiver::Receive(HandOffChannel& channel, int32_t cbData, const void* lpData) {
    if (closed_ || !lpData || !AcceptPayloadSize(cbData)) return false;
    const auto size = static_cast<std::size_t>(cbData);
    if (receivedBytes_ + commands_.WaitingBytes() + size > kMaxWaitingHandOffBytes) return false;
    const std::string_view bytes(static_cast<const char*>(lpData), size);
    received_.push_back(codePage_.Decode(bytes));
    receivedBytes_ += received_.back().size();
    channel.ReleaseSender();
    // A queue too full for the request must not leave the text waiting for a hand-off that may
    // never come. Should both fail, the next hand-off makes up for it: every delivery takes
    // everything that waits.
    if (!channel.RequestDelivery()) (void)channel.RequestDeliveryLater();
    return true;
}

// One at a time from the front: a command that lets messages through may receive and deliver
// more texts meanwhile, and those must still come after the ones that waited here before them.
void HandOffReceiver::DeliverReceived() {
    while (!closed_ && !received_.empty()) {
        std::string text = std::move(received_.front());
        received_.pop_front();
        receivedBytes_ -= text.size();
        commands_.Receive(std::move(text));
    }
}

void HandOffReceiver::Close() {
    closed_ = true;
    received_.clear();
    receivedBytes_ = 0;
    commands_.Close();
}
