// The hand-off payload decoder: any series of WM_COPYDATA payloads, of any declared size and
// with or without data, delivered in any rhythm. What is taken is exactly the payload's bytes in
// the code page, carried out once each and in the order received; what is refused leaves no
// trace; and the texts that wait never grow past their bound.
//
// Input: a series of records. Each starts with one byte: its low bits choose the declared size
// (the payload's own length, 0, a negative count, or one past the largest accepted), whether the
// data pointer is null, whether the delivery request is refused, and whether a delivery runs
// now; then one length byte (times 257 for a large payload) and the payload's bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/hand_off.h"
#include "app/hand_off_receiver.h"
#include "fuzz_check.h"
#include "model/code_page.h"

namespace {

const Windows1252 kCodePage;

struct Channel : HandOffChannel {
    int released = 0;
    bool refuse = false;
    void ReleaseSender() override { ++released; }
    bool RequestDelivery() override { return !refuse; }
    bool RequestDeliveryLater() override { return !refuse; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> carriedOut;
    std::deque<std::string> expected;  // taken, in order, decoded
    HandOffReceiver* receiving = nullptr;
    Channel channel;
    std::size_t nested = 0;
    CommandQueue commands([&](const std::string& text) {
        carriedOut.push_back(text);
        FUZZ_CHECK(!expected.empty() && expected.front() == text, "carried out in order, as received: " + text);
        expected.pop_front();
        // A command that lets messages through: a further hand-off arrives while it runs.
        if (!text.empty() && text.front() == 'n' && nested < 4 && receiving) {
            ++nested;
            static const char kInner[] = "nested";
            if (receiving->Receive(channel, static_cast<int32_t>(sizeof kInner - 1), kInner)) expected.push_back("nested");
            receiving->DeliverReceived();
        }
    });
    HandOffReceiver receiver(kCodePage, commands);
    receiving = &receiver;
    expected.push_back("");  // the program's own argument text, at start-up
    commands.RunStartup("");
    carriedOut.clear();

    std::size_t taken = 0;
    while (input.size() >= 2) {
        const auto flags = static_cast<std::uint8_t>(input[0]);
        std::size_t length = static_cast<std::uint8_t>(input[1]);
        input.remove_prefix(2);
        if (flags & 0x40) length *= 257;  // up to 65,535 bytes
        std::string payload(input.substr(0, length));
        input.remove_prefix(std::min(length, input.size()));
        if (flags & 0x40) payload.resize(length, 'x');

        int32_t declared = static_cast<int32_t>(payload.size());
        switch (flags & 3) {
            case 1: declared = 0; break;
            case 2: declared = -static_cast<int32_t>(payload.size()) - 1; break;
            case 3:
                declared = static_cast<int32_t>(kMaxPayloadBytes) + 1;
                payload.resize(kMaxPayloadBytes + 1, 'y');
                break;
            default: break;
        }
        const bool noData = flags & 4;
        channel.refuse = flags & 8;

        const int releasedBefore = channel.released;
        const std::size_t waitingBefore = receiver.Waiting();
        const bool accepted = receiver.Receive(channel, declared, noData ? nullptr : payload.data());
        const bool acceptable = !noData && declared > 0 && static_cast<uint32_t>(declared) <= kMaxPayloadBytes;
        FUZZ_CHECK(!accepted || acceptable, "only a payload of an accepted size with data is taken");
        if (accepted) {
            ++taken;
            expected.push_back(kCodePage.Decode(payload));
            FUZZ_CHECK(kCodePage.Encode(expected.back()) == payload, "the code page decodes every byte back");
            FUZZ_CHECK(channel.released == releasedBefore + 1, "the sender is released once");
            FUZZ_CHECK(receiver.Waiting() == waitingBefore + 1, "the copy waits");
        } else {
            FUZZ_CHECK(channel.released == releasedBefore, "a refused payload does not answer for the receiver");
            FUZZ_CHECK(receiver.Waiting() == waitingBefore, "a refused payload leaves nothing");
        }
        if (flags & 0x10) receiver.DeliverReceived();
        FUZZ_CHECK(commands.WaitingBytes() == 0, "a delivery runs everything that waits");
    }
    receiver.DeliverReceived();
    FUZZ_CHECK(expected.empty(), "every payload taken is carried out");
    FUZZ_CHECK(carriedOut.size() >= taken, "once each");
    receiver.Close();
    const char late[] = "late";
    FUZZ_CHECK(!receiver.Receive(channel, 4, late), "nothing is taken once the window is going");
    return 0;
}
