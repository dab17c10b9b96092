#pragma once
// How work done on other threads comes back to the interface thread: a worker posts a job, and
// the interface thread runs the posted jobs in order when it is woken (on Windows by a message
// posted to a window of its own). After Close nothing posted runs any more, so a job may name
// what lives on the interface thread as long as whoever closes the mailbox outlives it there.
// A job that is dropped unrun is destroyed on whichever thread drops it: it must hold nothing
// that has to go on the interface thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class UiMailbox {
public:
    using Job = std::function<void()>;

    // `wake` is called, from the posting thread, when a job arrives and the interface thread has not
    // been woken since it last ran the jobs; it must not block (it posts a message), and answers
    // whether the wake went out. One that did not (a full message queue) is tried again with the
    // next job, so that the jobs never wait for a wake that will not come.
    explicit UiMailbox(std::function<bool()> wake = {}) : wake_(std::move(wake)) {}
    UiMailbox(const UiMailbox&) = delete;
    UiMailbox& operator=(const UiMailbox&) = delete;

    // Any thread. Dropped after Close.
    void Post(Job job);
    // The interface thread: runs every job posted so far, each on its own (one that throws does
    // not stop the others); answers how many ran.
    std::size_t RunPosted();
    // The interface thread: drops what waits and everything posted later; wakes no more.
    void Close();
    [[nodiscard]] std::size_t Waiting() const;

private:
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    std::function<bool()> wake_;
    bool woken_ = false;  // a wake went out that RunPosted has not answered yet
    bool closed_ = false;
};
