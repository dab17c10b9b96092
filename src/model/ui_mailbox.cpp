#include "model/ui_mailbox.h"

#include <utility>

void UiMailbox::Post(Job job) {
    std::unique_lock lock(mutex_);
    if (closed_ || !job) return;  // a dropped job goes with the argument, after the lock is released
    jobs_.push_back(std::move(job));
    // Under the lock, so that no wake follows a Close: the window it posts to may be gone.
    if (!woken_ && wake_) woken_ = wake_();
}

std::size_t UiMailbox::RunPosted() {
    std::deque<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return 0;
        jobs.swap(jobs_);
        woken_ = false;
    }
    std::size_t ran = 0;
    while (!jobs.empty()) {
        Job job = std::move(jobs.front());
        jobs.pop_front();
        {
            std::lock_guard lock(mutex_);
            if (closed_) break;  // a job closed the mailbox: the rest is dropped
        }
        try {
            job();
        } catch (...) {
            // One job's failure is its own: the jobs after it still run.
        }
        ++ran;
    }
    return ran;
}

void UiMailbox::Close() {
    std::deque<Job> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    wake_ = nullptr;
    dropped.swap(jobs_);
}

std::size_t UiMailbox::Waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}
