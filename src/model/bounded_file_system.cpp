/*
 * Runs file and folder existence checks on a bounded pool of workers and waits for each only up to
 * the patience, answering false once it runs out. Each check has a shared Answer through which the
 * worker hands its result to the waiter. A check that overruns adds one to its volume's count in
 * the shared Overdue map, and the worker removes that count when it finally returns. While a
 * volume has a count, checks of it answer false without being started. Reads and replacements go
 * straight to the inner file system.
 */
#include "model/bounded_file_system.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// Lowers ASCII letters only, independent of the C locale, so the same path always gives the same
// key.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = Lower(c);
    return lowered;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// One check's answer, shared by the waiting thread and the worker that finds it.
struct Answer {
    std::mutex mutex;
    std::condition_variable found;
    // Empty until the worker has an answer; the waiter's predicate tests this, so a spurious
    // wakeup keeps waiting.
    std::optional<bool> value;
    // Set only by the waiter, under the mutex, after its wait ran out.
    bool overrun = false;  // the waiter gave up on it
};

}  // namespace

std::string VolumeOf(std::string_view path) {
    // Example: "C:\dir" gives "c:".
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')))
        return Lowered(path.substr(0, 2));
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // \\server\share: up to the separator after the share.
        std::size_t end = 2;
        // Example: "\\Srv\Share\dir" stops at the separator after "Share" and gives "\\srv\share";
        // "\\Srv" alone runs off the end and gives "\\srv", the min below keeping the substring in
        // range.
        for (int parts = 0; parts < 2 && end <= path.size(); ++parts) {
            while (end < path.size() && !IsSeparator(path[end])) ++end;
            if (parts == 0) ++end;
        }
        return Lowered(path.substr(0, std::min(end, path.size())));
    }
    return {};
}

// The volumes with a check that overran its patience and has not returned yet.
struct BoundedFileSystem::Overdue {
    std::mutex mutex;
    // A key is present only while its count is above zero; the worker erases it on the last
    // decrement.
    std::unordered_map<std::string, int> checks;
};

BoundedFileSystem::BoundedFileSystem(std::shared_ptr<FileSystem> inner, std::chrono::milliseconds patience,
                                     WorkPoolLimits limits)
    : inner_(std::move(inner)),
      patience_(patience),
      overdue_(std::make_shared<Overdue>()),
      pool_(std::make_unique<WorkPool>(limits)) {}

BoundedFileSystem::~BoundedFileSystem() = default;

bool BoundedFileSystem::IsFile(std::string_view path) const { return Check(path, Kind::File); }

bool BoundedFileSystem::IsFolder(std::string_view path) const { return Check(path, Kind::Folder); }

std::optional<std::string> BoundedFileSystem::ReadBytes(std::string_view path) const { return inner_->ReadBytes(path); }

std::optional<std::string> BoundedFileSystem::ReplaceWhole(std::string_view path, std::string_view bytes) {
    return inner_->ReplaceWhole(path, bytes);
}

bool BoundedFileSystem::Check(std::string_view path, Kind kind) const {
    std::string volume = VolumeOf(path);
    {
        std::lock_guard lock(overdue_->mutex);
        // Paths for which VolumeOf finds no volume share one key, so an overrun among them blocks
        // all of them.
        if (overdue_->checks.contains(volume)) return false;
    }
    auto answer = std::make_shared<Answer>();
    // The worker holds what it uses; the waiter may be long gone when the volume answers.
    const bool started = pool_->TrySubmit([inner = inner_, overdue = overdue_, answer, volume,
                                           target = std::string(path), kind] {
        bool value = false;
        try {
            value = kind == Kind::File ? inner->IsFile(target) : inner->IsFolder(target);
        } catch (...) {
            value = false;  // a check that fails finds nothing
        }
        std::lock_guard lock(answer->mutex);
        answer->value = value;
        answer->found.notify_all();
        if (answer->overrun) {
            std::lock_guard overdueLock(overdue->mutex);
            if (const auto found = overdue->checks.find(volume); found != overdue->checks.end() && --found->second <= 0)
                overdue->checks.erase(found);
        }
    });
    // A full queue answers false without waiting, as the header promises.
    if (!started) return false;
    std::unique_lock lock(answer->mutex);
    if (answer->found.wait_for(lock, patience_, [&] { return answer->value.has_value(); })) return *answer->value;
    // The Answer's lock is still held here and through the increment below, so the worker cannot
    // see overrun before the count exists, and its decrement never comes first. Both sides take
    // the Answer's lock before the Overdue lock, so the nesting cannot deadlock.
    answer->overrun = true;
    std::lock_guard overdueLock(overdue_->mutex);
    ++overdue_->checks[volume];
    return false;
}
