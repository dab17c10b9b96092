#include "editor/picture_workers.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/bounded_file_system.h"

// The lines of requests, shared with the workers, which may outlive the PictureWorkers.
struct PictureWorkers::Lines {
    using Job = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    struct Line {
        std::deque<Job> waiting;                  // taken, not yet picked up by a runner
        std::vector<Clock::time_point> running;   // when each call being made started
        int runners = 0;                          // handed to the pool, or running
        bool answered = false;                    // a call came back within the time
        bool overran = false;                     // the last call that came back did not
    };

    explicit Lines(PictureWorkerLimits l) : limits(l) {}

    const PictureWorkerLimits limits;
    std::mutex mutex;
    std::unordered_map<std::string, Line> lines;  // one per volume pair ever asked: a handful
    std::size_t taken = 0;
    bool stopped = false;

    // How many of a line's pictures may be made at once now.
    [[nodiscard]] int Width(const Line& line, Clock::time_point now) const {
        if (!line.answered || line.overran) return 1;
        for (const Clock::time_point started : line.running)
            if (now - started > limits.slowCall) return 1;
        return std::max(1, limits.threads - 1);
    }

    // A runner: makes the pictures of its line, one after the other, while the line may still
    // use it.
    static void Run(const std::shared_ptr<Lines>& shared, const std::string& key) {
        Lines& self = *shared;
        std::unique_lock lock(self.mutex);
        Line& line = self.lines[key];  // never erased: the reference stays good
        for (;;) {
            if (self.stopped || line.waiting.empty() || line.runners > self.Width(line, Clock::now())) break;
            Job job = std::move(line.waiting.front());
            line.waiting.pop_front();
            const Clock::time_point started = Clock::now();
            line.running.push_back(started);
            lock.unlock();
            job();
            job = nullptr;  // what it holds goes outside the lock
            lock.lock();
            const Clock::time_point ended = Clock::now();
            line.running.erase(std::find(line.running.begin(), line.running.end(), started));
            line.overran = ended - started > self.limits.slowCall;
            if (!line.overran) line.answered = true;
            --self.taken;
        }
        --line.runners;
        if (self.stopped) {
            std::deque<Job> dropped;
            dropped.swap(line.waiting);
            lock.unlock();  // dropped here, outside the lock
        }
    }
};

PictureWorkers::PictureWorkers(std::shared_ptr<PictureResolver> resolver, std::shared_ptr<UiMailbox> mailbox,
                               PictureWorkerLimits limits, WorkPool::Task threadStart, WorkPool::Task threadEnd)
    : limits_(limits),
      resolver_(std::move(resolver)),
      mailbox_(std::move(mailbox)),
      lines_(std::make_shared<Lines>(limits)),
      // Every runner has a request of its own when it is handed over: the pool never refuses what
      // the lines took.
      pool_({limits.threads, limits.waiting}, std::move(threadStart), std::move(threadEnd)) {}

PictureWorkers::~PictureWorkers() {
    {
        std::lock_guard lock(lines_->mutex);
        lines_->stopped = true;
    }
    pool_.Stop();
}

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
    return Run(source, [resolver = resolver_, mailbox = mailbox_, source, done = std::move(done)]() mutable {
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
    });
}

bool PictureWorkers::Run(const ImageSource& source, std::function<void()> work) {
    if (!work) return false;
    std::string key = LineOf(source);
    // Held while the pool is asked, so that no request waits in a line that no runner serves.
    std::lock_guard lock(lines_->mutex);
    if (lines_->stopped || lines_->taken >= static_cast<std::size_t>(limits_.threads) + limits_.waiting) return false;
    Lines::Line& line = lines_->lines[key];
    const int width = lines_->Width(line, Lines::Clock::now());
    if (line.runners >= width) {
        // Every runner the line may have is at work: the request waits for one, within the line's
        // share. A quick volume may hang all the same before it is found slow: even then it holds
        // only half of the places, and the other volumes' pictures still find room. (A runner
        // still on its way to a worker takes one of the waiting requests.)
        const std::size_t onTheirWay = static_cast<std::size_t>(line.runners) - line.running.size();
        const std::size_t share = width == 1 ? limits_.waitingPerVolume : std::max<std::size_t>(1, limits_.waiting / 2);
        if (line.waiting.size() >= onTheirWay + share) return false;
        line.waiting.push_back(std::move(work));
        ++lines_->taken;
        return true;
    }
    if (!pool_.TrySubmit([lines = lines_, key] { Lines::Run(lines, key); })) {
        // No worker to be had: a runner of the line may still take it; else it is refused.
        if (line.runners == 0) return false;
    } else {
        ++line.runners;
    }
    line.waiting.push_back(std::move(work));
    ++lines_->taken;
    return true;
}
