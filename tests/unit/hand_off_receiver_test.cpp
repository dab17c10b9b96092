/*
 * Tests HandOffReceiver, which copies a payload sent by another copy of the program, releases the
 * sender and asks for a later delivery, together with the CommandQueue that runs the delivered
 * texts. The fixture itself plays the channel, logging each release and delivery request in the
 * same log as each command run, so the tests can check how they interleave. DeliverReceived stands
 * for a queued delivery request arriving. Texts run only after RunStartup has run the program's
 * own command line, and after Close nothing is kept or run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/hand_off_receiver.h"
#include "model/code_page.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One log for everything that happens, so that the order between the window system's part and
// the commands shows.
class HandOffReceiverTest : public ::testing::Test, public HandOffChannel {
protected:
    void ReleaseSender() override { log.push_back("release sender"); }
    // Answering deliveryQueued lets a test simulate a delivery request that is lost instead of
    // queued.
    bool RequestDelivery() override {
        log.push_back("request delivery");
        ++requests;
        return deliveryQueued;
    }

    // Passes the string as the size-and-pointer pair a window message carries.
    bool Receive(std::string_view bytes) {
        return receiver.Receive(*this, static_cast<int32_t>(bytes.size()), bytes.data());
    }

    std::vector<std::string> log;
    int requests = 0;
    bool deliveryQueued = true;
    Windows1252 codePage;
    // What a command does besides being logged: a command may let messages through.
    std::function<void(const std::string&)> whileRunning;
    // Every command run is logged as "run " plus its text, then whileRunning, if set, may re-enter
    // the receiver.
    CommandQueue commands{[this](const std::string& text) {
        log.push_back("run " + text);
        if (whileRunning) whileRunning(text);
    }};
    // Declared after codePage and commands because it is built with references to them, and
    // members are initialised in declaration order.
    HandOffReceiver receiver{codePage, commands};
};

}  // namespace

TEST_F(HandOffReceiverTest, ReleasesTheSenderAndRunsNothingInsideTheMessage) {
    // Start-up runs first, so later texts run on delivery instead of waiting for it.
    commands.RunStartup("own");
    log.clear();

    ASSERT_TRUE(Receive("/m"));
    // Release and delivery request both happen inside Receive, while the command itself waits for
    // DeliverReceived.
    EXPECT_THAT(log, ElementsAre("release sender", "request delivery"));

    receiver.DeliverReceived();
    EXPECT_THAT(log, ElementsAre("release sender", "request delivery", "run /m"));
}

TEST_F(HandOffReceiverTest, CopiesThePayloadBeforeTheSenderGoesOn) {
    commands.RunStartup("");
    log.clear();
    // Byte 0xE9 must come out as é in the run log, so the payload is decoded through the
    // Windows-1252 code page.
    std::string sendersBuffer = "C:\\Caf\xE9";
    ASSERT_TRUE(Receive(sendersBuffer));
    // Released: the sender's bytes may be gone or reused now.
    sendersBuffer.assign(sendersBuffer.size(), '\xCC');
    receiver.DeliverReceived();
    EXPECT_EQ(log.back(), "run C:\\Caf\u00E9");
}

TEST_F(HandOffReceiverTest, TakesOnlyPayloadsOfACommandLinesSize) {
    commands.RunStartup("");
    log.clear();
    const std::string huge(kMaxPayloadBytes + 1, 'x');
    const std::string largest(kMaxPayloadBytes, 'y');
    const char zero[1] = {'\0'};
    struct Case {
        int32_t cbData;
        const void* lpData;
        bool taken;
    };
    // Sizes of zero or below, a size above kMaxPayloadBytes, and a null pointer are refused, while
    // a single zero byte and exactly kMaxPayloadBytes are taken.
    const Case cases[] = {
        {0, "/m", false},
        {-1, "/m", false},
        {INT32_MIN, "/m", false},
        {static_cast<int32_t>(huge.size()), huge.data(), false},
        {2, nullptr, false},
        {1, zero, true},
        {static_cast<int32_t>(largest.size()), largest.data(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(receiver.Receive(*this, c.cbData, c.lpData), c.taken) << "cbData " << c.cbData;
    }
    EXPECT_EQ(requests, 2) << "only a taken payload releases the sender early and asks for delivery";
    receiver.DeliverReceived();
    // The zero-byte payload runs as "run " followed by one NUL, hence the explicit length of 5.
    EXPECT_THAT(log, ElementsAre("release sender", "request delivery", "release sender", "request delivery",
                                 std::string("run \0", 5), "run " + largest));
}

TEST_F(HandOffReceiverTest, APayloadThatArrivesDuringStartUpWaitsForTheOwnCommandLine) {
    // No RunStartup yet, so the received text is held.
    ASSERT_TRUE(Receive("early"));
    receiver.DeliverReceived();  // the delivery comes while the load step still lets messages through
    EXPECT_THAT(log, ElementsAre("release sender", "request delivery"));
    commands.RunStartup("own");
    // The program's own command line runs first, then the text held from before start-up.
    EXPECT_THAT(log, ElementsAre("release sender", "request delivery", "run own", "run early"));
}

TEST_F(HandOffReceiverTest, ALostDeliveryRequestIsMadeUpByTheNextOneInOrder) {
    commands.RunStartup("");
    log.clear();
    // The first request is lost, and the second delivery must still run both texts.
    deliveryQueued = false;
    ASSERT_TRUE(Receive("first"));
    deliveryQueued = true;
    ASSERT_TRUE(Receive("second"));
    receiver.DeliverReceived();
    receiver.DeliverReceived();  // the second request: nothing is left, nothing runs twice
    EXPECT_THAT(log, ElementsAre("release sender", "request delivery", "release sender", "request delivery",
                                 "run first", "run second"));
}

TEST_F(HandOffReceiverTest, TextsReceivedWhileACommandRunsComeAfterThoseThatWaited) {
    commands.RunStartup("");
    ASSERT_TRUE(Receive("a"));
    ASSERT_TRUE(Receive("b"));
    // "a" lets messages through (a question to the user): "c" arrives, and its delivery request
    // is handled inside "a" as well.
    whileRunning = [&](const std::string& text) {
        if (text != "a") return;
        ASSERT_TRUE(Receive("c"));
        receiver.DeliverReceived();
    };
    log.clear();
    receiver.DeliverReceived();
    // "c", received and delivered inside "a", does not run there; it runs after "b", which was
    // already waiting.
    EXPECT_THAT(log, ElementsAre("run a", "release sender", "request delivery", "run b", "run c"));
}

TEST_F(HandOffReceiverTest, NothingIsKeptOrRunOnceTheWindowIsGoing) {
    commands.RunStartup("");
    ASSERT_TRUE(Receive("sent before the window went"));
    // Close comes after a payload was taken but before its delivery.
    receiver.Close();
    log.clear();
    EXPECT_FALSE(Receive("sent while it goes"));
    receiver.DeliverReceived();  // a delivery request that still arrives
    commands.Receive("anything");
    EXPECT_THAT(log, IsEmpty());
    // Waiting counts the payload copies held for delivery.
    EXPECT_EQ(receiver.Waiting(), 0u) << "the copies are freed with the window, not left for a request";
}
