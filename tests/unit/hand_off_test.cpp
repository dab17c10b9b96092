#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/hand_off.h"

using ::testing::ElementsAre;

TEST(HandOff, PayloadIsTheTextWithoutTerminatorOrOneZeroByte) {
    EXPECT_EQ(HandOffPayload("/m"), "/m");
    EXPECT_EQ(HandOffPayload("/m").size(), 2u);
    EXPECT_EQ(HandOffPayload(""), std::string(1, '\0'));
    EXPECT_EQ(HandOffPayload(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(HandOff, AVisibleWindowWithNothingToSayIsOnlyBroughtForward) {
    EXPECT_FALSE(ShouldSendHandOff(true, ""));
    EXPECT_TRUE(ShouldSendHandOff(true, "/m"));
    EXPECT_TRUE(ShouldSendHandOff(false, ""));
    EXPECT_TRUE(ShouldSendHandOff(false, "/m"));
}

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
    CommandQueue* self = nullptr;
    CommandQueue queue([&](const std::string& text) {
        ran.push_back(text);
        // The start-up load lets messages through: hand-offs arrive in the middle of it.
        if (text == "own") {
            self->Receive("second");
            self->Receive("third");
            EXPECT_EQ(ran.size(), 1u);
        }
    });
    self = &queue;
    queue.Receive("early");  // before start-up processing: waits
    EXPECT_TRUE(ran.empty());
    queue.RunStartup("own");
    EXPECT_THAT(ran, ElementsAre("own", "early", "second", "third"));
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
    EXPECT_THAT(ran, ElementsAre("begin ", "end ", "begin a", "end a", "begin b", "end b"));
}
