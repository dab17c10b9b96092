#pragma once
// A small pool of worker threads with a bounded queue, for work that may hang on a target that
// does not answer (a sleeping network share, an unplugged drive): the interface thread hands the
// work over and goes on.
//
// The pool never waits for its threads. They are detached and hold nothing but the pool's shared
// state and the task they run, so a pool (or the whole program) can go while a thread is still
// stuck in a call; such a thread ends when the call returns, or with the process. A task must
// therefore own whatever it uses (shared ownership, copies), never point into its caller.

#include <cstddef>
#include <functional>
#include <memory>

struct WorkPoolLimits {
    int threads = 2;          // at most this many threads, started as work arrives
    std::size_t queued = 32;  // at most this many tasks waiting for a thread
};

class WorkPool {
public:
    using Task = std::function<void()>;

    // `threadStart` and `threadEnd` run on every worker thread before its first task and after its
    // last (what a thread needs of its own, such as COM).
    explicit WorkPool(WorkPoolLimits limits, Task threadStart = {}, Task threadEnd = {});
    // Stop(): takes no more work and does not wait.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Hands a task over; false, and the task is dropped unrun, when every thread is busy and the
    // queue is full, or the pool has stopped. A task that throws ends quietly.
    [[nodiscard]] bool TrySubmit(Task task);
    // Drops the tasks still waiting and lets every thread end once its current task returns.
    void Stop();

    // For the benchmarks and tests: threads running (started and not yet ended), tasks being run,
    // tasks waiting.
    [[nodiscard]] int Threads() const;
    [[nodiscard]] int Busy() const;
    [[nodiscard]] std::size_t Queued() const;

private:
    struct State;
    static void Work(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};
