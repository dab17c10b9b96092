/*
 * Tests the decisions behind passing a command line to a copy of the program that is already
 * running. They cover how the text becomes the sent payload, whether anything is sent, the order
 * of calls on the running window, and how the outcome of opening the named mutex decides which
 * copy is first. They also cover which payload sizes a receiver takes, and how CommandQueue orders
 * texts around start-up, nested arrivals and closing. The window fake records each call, so order
 * is checked by comparing the recorded list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/hand_off.h"

using ::testing::ElementsAre;

// An empty text becomes one zero byte, since a zero-size payload is refused; embedded zero bytes
// are kept as they are.
TEST(HandOff, PayloadIsTheTextWithoutTerminatorOrOneZeroByte) {
    EXPECT_EQ(HandOffPayload("/m"), "/m");
    EXPECT_EQ(HandOffPayload("/m").size(), 2u);
    EXPECT_EQ(HandOffPayload(""), std::string(1, '\0'));
    EXPECT_EQ(HandOffPayload(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Only a visible window with an empty text sends nothing.
TEST(HandOff, AVisibleWindowWithNothingToSayIsOnlyBroughtForward) {
    EXPECT_FALSE(ShouldSendHandOff(true, ""));
    EXPECT_TRUE(ShouldSendHandOff(true, "/m"));
    EXPECT_TRUE(ShouldSendHandOff(false, ""));
    EXPECT_TRUE(ShouldSendHandOff(false, "/m"));
}

// What the later copy does once it found the running window, in the order it does it.
class RecordingRunningWindow : public RunningWindow {
public:
    explicit RecordingRunningWindow(bool visible) : visible_(visible) {}
    bool Visible() const override { return visible_; }
    void AllowForeground() override { calls.push_back("allow foreground"); }
    void SendHandOff(std::string_view payload) override { calls.push_back("send " + std::string(payload)); }
    void Restore() override { calls.push_back("restore"); }

    std::vector<std::string> calls;

private:
    bool visible_;
};

TEST(HandOff, TheForegroundRightGoesOverBeforeAnythingIsSent) {
    struct Case {
        bool visible;
        std::string text;
        std::vector<std::string> calls;
    };
    // "allow foreground" is always first. A visible window with no text is restored instead of
    // sent to, and a hidden one with no text gets one zero byte, hence the six-character
    // expectation.
    const Case cases[] = {
        {true, "", {"allow foreground", "restore"}},
        {false, "", {"allow foreground", std::string("send \0", 6)}},
        {true, "/m", {"allow foreground", "send /m"}},
        {false, "C:\\Menus\\", {"allow foreground", "send C:\\Menus\\"}},
    };
    for (const Case& c : cases) {
        RecordingRunningWindow window(c.visible);
        HandOver(window, c.text);
        EXPECT_EQ(window.calls, c.calls) << "visible " << c.visible << ", text \"" << c.text << "\"";
    }
}

TEST(HandOff, TheMutexOutcomeDecidesWhoIsFirst) {
    // Win32 error codes: success, access denied, invalid handle, already exists and no system
    // resources.
    constexpr uint32_t kSuccess = 0, kAccessDenied = 5, kInvalidHandle = 6, kAlreadyExists = 183,
                       kNoSystemResources = 1450;
    struct Case {
        bool gotHandle;
        uint32_t error;
        FirstInstance answer;
    };
    // A handle without "already exists" answers Yes whatever the error. Without a handle, access
    // denied and already exists answer No, and every other code, success included, answers
    // Unknown.
    const Case cases[] = {
        {true, kSuccess, FirstInstance::Yes},            // created it
        {true, kAlreadyExists, FirstInstance::No},       // opened the running copy's
        {false, kAccessDenied, FirstInstance::No},       // it exists, and its owner keeps us out
        {false, kAlreadyExists, FirstInstance::No},      // not seen, but says the same
        {false, kInvalidHandle, FirstInstance::Unknown}, // another kind of object holds the name
        {false, kNoSystemResources, FirstInstance::Unknown},
        {false, kSuccess, FirstInstance::Unknown},       // failed without saying why
        {true, kAccessDenied, FirstInstance::Yes},       // a handle is a created mutex
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideFirstInstance(c.gotHandle, c.error), c.answer)
            << "handle " << c.gotHandle << ", error " << c.error;
    }
}

// The accepted range is 1 to 64 KiB inclusive.
TEST(HandOff, ReceiverTakesOnlyPlausibleSizes) {
    EXPECT_FALSE(AcceptPayloadSize(0));
    EXPECT_FALSE(AcceptPayloadSize(-1));
    EXPECT_FALSE(AcceptPayloadSize(INT32_MIN));
    EXPECT_TRUE(AcceptPayloadSize(1));
    EXPECT_TRUE(AcceptPayloadSize(64 * 1024));
    EXPECT_FALSE(AcceptPayloadSize(64 * 1024 + 1));
    EXPECT_FALSE(AcceptPayloadSize(INT32_MAX));
}

TEST(CommandQueue, TextsThatArriveDuringStartUpRunAfterItInOrder) {
    std::vector<std::string> ran;
    // The runner reaches the queue through this pointer, set right after construction, because the
    // queue is not yet built when the lambda is made.
    CommandQueue* self = nullptr;
    CommandQueue queue([&](const std::string& text) {
        ran.push_back(text);
        // The start-up load lets messages through: hand-offs arrive in the middle of it.
        if (text == "own") {
            self->Receive("second");
            self->Receive("third");
            // A text received inside a running command is only queued, not run nested.
            EXPECT_EQ(ran.size(), 1u);
        }
    });
    self = &queue;
    queue.Receive("early");  // before start-up processing: waits
    EXPECT_TRUE(ran.empty());
    queue.RunStartup("own");
    EXPECT_THAT(ran, ElementsAre("own", "early", "second", "third"));
    // Busy is false once the start-up command and the waiting texts are done.
    EXPECT_FALSE(queue.Busy());

    queue.Receive("later");  // after start-up: runs at once
    EXPECT_THAT(ran.back(), "later");
}

TEST(CommandQueue, ATextArrivingWhileAnotherRunsWaitsForIt) {
    std::vector<std::string> ran;
    CommandQueue* self = nullptr;
    CommandQueue queue([&](const std::string& text) {
        ran.push_back("begin " + text);
        if (text == "a") self->Receive("b");
        ran.push_back("end " + text);
    });
    self = &queue;
    queue.RunStartup("");
    queue.Receive("a");
    // RunStartup with an empty text still runs it as a command, giving "begin " and "end ", and
    // "b" starts only after "a" has ended.
    EXPECT_THAT(ran, ElementsAre("begin ", "end ", "begin a", "end a", "begin b", "end b"));
}

TEST(CommandQueue, NothingRunsOnceClosed) {
    std::vector<std::string> ran;
    CommandQueue* self = nullptr;
    CommandQueue queue([&](const std::string& text) {
        ran.push_back(text);
        // The window goes away in the middle of a command that lets messages through.
        if (text == "a") {
            self->Receive("b");
            // After Close, the queued "b" and the later "c" never run.
            self->Close();
        }
    });
    self = &queue;
    queue.RunStartup("");
    queue.Receive("a");
    queue.Receive("c");
    EXPECT_THAT(ran, ElementsAre("", "a"));
}

TEST(CommandQueue, AQueueClosedBeforeStartUpRunsNothing) {
    std::vector<std::string> ran;
    CommandQueue queue([&](const std::string& text) { ran.push_back(text); });
    queue.Receive("early");
    queue.Close();
    // Once closed, RunStartup runs neither its own text nor the one that waited.
    queue.RunStartup("own");
    EXPECT_TRUE(ran.empty());
}
