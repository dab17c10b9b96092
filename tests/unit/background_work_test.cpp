// The worker pool and the mailbox that brings results back: the pool's bounds hold however much
// work hangs, it never waits for its threads, and what comes back runs on the interface thread
// only while the mailbox is open.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/ui_mailbox.h"
#include "model/work_pool.h"
#include "unit/blocking_fakes.h"

using ::testing::ElementsAre;

namespace {

// Waits (a while at most) for a condition that other threads bring about.
template <class Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(WorkPool, TenThousandHangingTasksStartNoMoreThreadsThanAllowedAndQueueOnlySoMany) {
    auto volumes = std::make_shared<HangingVolumes>();
    volumes->Hang("\\\\dead\\");
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        WorkPool pool({2, 32});
        int accepted = 0;
        for (int i = 0; i < 10000; ++i) {
            const bool taken = pool.TrySubmit([volumes, ran, i] {
                volumes->Pass("\\\\dead\\share\\" + std::to_string(i));
                ++*ran;
            });
            accepted += taken;
        }
        EXPECT_EQ(accepted, 2 + 32);
        ASSERT_TRUE(volumes->WaitForHanging(2));
        EXPECT_EQ(pool.Threads(), 2);
        EXPECT_EQ(pool.Busy(), 2);
        EXPECT_EQ(pool.Queued(), 32u);
        EXPECT_FALSE(pool.TrySubmit([] {}));

        // Once the volume answers, the accepted work is done and the pool takes work again.
        volumes->ReleaseAll();
        ASSERT_TRUE(Eventually([&] { return ran->load() == 34; }));
        ASSERT_TRUE(Eventually([&] { return pool.Busy() == 0; }));
        EXPECT_TRUE(pool.TrySubmit([ran] { ++*ran; }));
        ASSERT_TRUE(Eventually([&] { return ran->load() == 35; }));
        EXPECT_EQ(pool.Threads(), 2);
    }
}

// The pool goes at once while its threads hang; the work they hold ends later on its own, with
// what it owns, and the tasks that were still waiting are dropped unrun.
TEST(WorkPool, GoesWithoutWaitingForHangingThreads) {
    auto volumes = std::make_shared<HangingVolumes>();
    volumes->Hang("Q:");
    auto finished = std::make_shared<std::atomic<int>>(0);
    auto dropped = std::make_shared<std::atomic<int>>(0);
    {
        WorkPool pool({1, 4});
        ASSERT_TRUE(pool.TrySubmit([volumes, finished, text = std::string(1000, 'x')] {
            volumes->Pass("Q:\\nothing");
            *finished += text.size() == 1000;
        }));
        struct CountsIfDropped {
            explicit CountsIfDropped(std::shared_ptr<std::atomic<int>> counter) : dropped(std::move(counter)) {}
            CountsIfDropped(const CountsIfDropped&) = delete;
            ~CountsIfDropped() {
                if (!ran) ++*dropped;
            }
            std::shared_ptr<std::atomic<int>> dropped;
            bool ran = false;
        };
        auto waiting = std::make_shared<CountsIfDropped>(dropped);
        ASSERT_TRUE(pool.TrySubmit([waiting] { waiting->ran = true; }));
        waiting.reset();
        ASSERT_TRUE(volumes->WaitForHanging(1));
    }  // the pool is gone here, its thread still hangs
    EXPECT_EQ(dropped->load(), 1);
    EXPECT_EQ(finished->load(), 0);
    volumes->ReleaseAll();
    EXPECT_TRUE(Eventually([&] { return finished->load() == 1; }));
}

TEST(WorkPool, ATaskThatThrowsLeavesItsThreadWorkingAndEveryThreadRunsItsStartAndEnd) {
    auto starts = std::make_shared<std::atomic<int>>(0), ends = std::make_shared<std::atomic<int>>(0);
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        WorkPool pool({1, 4}, [starts] { ++*starts; }, [ends] { ++*ends; });
        ASSERT_TRUE(pool.TrySubmit([] { throw std::runtime_error("the share went away"); }));
        ASSERT_TRUE(pool.TrySubmit([ran] { ++*ran; }));
        ASSERT_TRUE(Eventually([&] { return ran->load() == 1; }));
        EXPECT_EQ(pool.Threads(), 1);
    }
    EXPECT_TRUE(Eventually([&] { return ends->load() == 1; }));
    EXPECT_EQ(starts->load(), 1);
}

TEST(UiMailbox, RunsWhatWorkersPostInOrderWakingOncePerBatchAndNothingAfterClose) {
    std::atomic<int> wakes{0};
    UiMailbox mailbox([&] {
        ++wakes;
        return true;
    });
    std::vector<std::string> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) mailbox.Post([&ran, i] { ran.push_back("job " + std::to_string(i)); });
    });
    worker.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(mailbox.RunPosted(), 3u);
    EXPECT_THAT(ran, ElementsAre("job 0", "job 1", "job 2"));

    // A job that throws does not keep the next one from running.
    mailbox.Post([] { throw std::runtime_error("no picture"); });
    mailbox.Post([&] { ran.push_back("after"); });
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_EQ(mailbox.RunPosted(), 2u);
    EXPECT_EQ(ran.back(), "after");

    mailbox.Post([&] { ran.push_back("dropped"); });
    mailbox.Close();
    mailbox.Post([&] { ran.push_back("too late"); });
    EXPECT_EQ(mailbox.RunPosted(), 0u);
    EXPECT_EQ(ran.back(), "after");
    EXPECT_EQ(wakes.load(), 3);
}

// The interface thread's message queue may be full: a wake that did not go out is tried again
// with the next job, rather than leaving every job after it waiting for good.
TEST(UiMailbox, AWakeThatDidNotGoOutIsTriedAgainWithTheNextJob) {
    int wakes = 0;
    bool queueFull = true;
    UiMailbox mailbox([&] {
        ++wakes;
        return !queueFull;
    });
    int ran = 0;
    mailbox.Post([&] { ++ran; });
    EXPECT_EQ(wakes, 1);
    queueFull = false;
    mailbox.Post([&] { ++ran; });
    EXPECT_EQ(wakes, 2);
    mailbox.Post([&] { ++ran; });
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(mailbox.RunPosted(), 3u);
    EXPECT_EQ(ran, 3);
}
