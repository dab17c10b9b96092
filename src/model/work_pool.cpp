#include "model/work_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

struct WorkPool::State {
    explicit State(WorkPoolLimits l, Task start, Task end)
        : limits(l), threadStart(std::move(start)), threadEnd(std::move(end)) {}

    const WorkPoolLimits limits;
    const Task threadStart, threadEnd;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    int threads = 0;
    int busy = 0;
    bool stopping = false;
};

namespace {

// Runs a task so that nothing it throws ends the thread (or the process).
void RunQuietly(const std::function<void()>& task) noexcept {
    if (!task) return;
    try {
        task();
    } catch (...) {
        // The task's own business: it hands its results over itself, and a failure leaves none.
    }
}

}  // namespace

WorkPool::WorkPool(WorkPoolLimits limits, Task threadStart, Task threadEnd)
    : state_(std::make_shared<State>(limits, std::move(threadStart), std::move(threadEnd))) {}

WorkPool::~WorkPool() { Stop(); }

bool WorkPool::TrySubmit(Task task) {
    if (!task) return false;
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    if (state.stopping) return false;
    // Threads that are not busy take the tasks waiting first; a task beyond those needs a thread
    // of its own or a place in the queue.
    const std::size_t idle = static_cast<std::size_t>(state.threads - state.busy);
    const bool needsThread = state.queue.size() >= idle;
    if (needsThread && state.threads < state.limits.threads) {
        try {
            std::thread(Work, state_).detach();
            ++state.threads;
        } catch (const std::system_error&) {
            // No thread to be had now: the task may still wait for one that runs.
            if (state.threads == 0 || state.queue.size() - idle >= state.limits.queued) return false;
        }
    } else if (needsThread && state.queue.size() - idle >= state.limits.queued) {
        return false;
    }
    state.queue.push_back(std::move(task));
    lock.unlock();
    state.wake.notify_one();
    return true;
}

void WorkPool::Stop() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->queue);
    }
    state_->wake.notify_all();
    // `dropped` goes here, on the caller's thread, outside the lock.
}

int WorkPool::Threads() const {
    std::lock_guard lock(state_->mutex);
    return state_->threads;
}

int WorkPool::Busy() const {
    std::lock_guard lock(state_->mutex);
    return state_->busy;
}

std::size_t WorkPool::Queued() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

// The thread holds its own reference to the state: the pool may be gone long before it ends.
void WorkPool::Work(std::shared_ptr<State> shared) {
    State& state = *shared;
    RunQuietly(state.threadStart);
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.wake.wait(lock, [&] { return state.stopping || !state.queue.empty(); });
        if (state.stopping) break;
        std::function<void()> task = std::move(state.queue.front());
        state.queue.pop_front();
        ++state.busy;
        lock.unlock();
        RunQuietly(task);
        task = nullptr;  // what it holds goes before the thread looks for more
        lock.lock();
        --state.busy;
    }
    --state.threads;
    lock.unlock();
    RunQuietly(state.threadEnd);
}
