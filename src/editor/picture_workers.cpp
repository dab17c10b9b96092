#include "editor/picture_workers.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "model/bounded_file_system.h"

// The lines of requests, shared with the workers, which may outlive the PictureWorkers.
struct PictureWorkers::Lines {
    using Job = std::function<void()>;
    std::mutex mutex;
    // A line exists while a picture of it is being made; it holds the requests waiting behind it.
    std::unordered_map<std::string, std::deque<Job>> waiting;
    std::size_t taken = 0;

    // Runs `job`, then every request that lined up behind it meanwhile, on one worker.
    static void Work(const std::shared_ptr<Lines>& lines, const std::string& line, Job job) {
        for (;;) {
            job();
            std::lock_guard lock(lines->mutex);
            --lines->taken;
            const auto found = lines->waiting.find(line);
            if (found == lines->waiting.end()) return;
            if (found->second.empty()) {
                lines->waiting.erase(found);
                return;
            }
            job = std::move(found->second.front());
            found->second.pop_front();
        }
    }
};

PictureWorkers::PictureWorkers(std::shared_ptr<PictureResolver> resolver, std::shared_ptr<UiMailbox> mailbox,
                               PictureWorkerLimits limits, WorkPool::Task threadStart, WorkPool::Task threadEnd)
    : limits_(limits),
      resolver_(std::move(resolver)),
      mailbox_(std::move(mailbox)),
      lines_(std::make_shared<Lines>()),
      // Every line takes at most one task of the pool: the pool never refuses what the lines took.
      pool_({limits.threads, limits.waiting}, std::move(threadStart), std::move(threadEnd)) {}

PictureWorkers::~PictureWorkers() { pool_.Stop(); }

Pixels PictureWorkers::Placeholder(const ImageSource& source) { return resolver_->Placeholder(source); }

std::size_t PictureWorkers::Taken() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->taken;
}

std::string PictureWorkers::LineOf(const ImageSource& source) {
    return VolumeOf(source.picture) + "|" + VolumeOf(source.target);
}

bool PictureWorkers::Start(const ImageSource& source, std::function<void(Pixels)> done) {
    // The job owns what it uses: it may run, or be dropped, after this object has gone.
    Lines::Job job = [resolver = resolver_, mailbox = mailbox_, source, done = std::move(done)]() mutable {
        Pixels pixels;
        try {
            pixels = resolver->Resolve(source);
        } catch (...) {
            // A picture that cannot be made keeps its stand-in for good, rather than being asked
            // for again and again.
            try {
                pixels = resolver->Placeholder(source);
            } catch (...) {
                pixels.clear();
            }
        }
        mailbox->Post([done = std::move(done), pixels = std::move(pixels)]() mutable { done(std::move(pixels)); });
    };
    std::string line = LineOf(source);
    // Held while the pool is asked, so that no request lines up behind a line that then fails to start.
    std::lock_guard lock(lines_->mutex);
    if (lines_->taken >= static_cast<std::size_t>(limits_.threads) + limits_.waiting) return false;
    if (const auto found = lines_->waiting.find(line); found != lines_->waiting.end()) {
        if (found->second.size() >= limits_.waitingPerVolume) return false;
        found->second.push_back(std::move(job));
        ++lines_->taken;
        return true;
    }
    lines_->waiting.emplace(line, std::deque<Lines::Job>{});
    ++lines_->taken;
    if (!pool_.TrySubmit([lines = lines_, line, job]() mutable { Lines::Work(lines, line, std::move(job)); })) {
        lines_->waiting.erase(line);
        --lines_->taken;
        return false;
    }
    return true;
}
