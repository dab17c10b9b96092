#pragma once
// Existence checks that the program waits for only so long. Where a command needs to know whether
// a path is a file or a folder to decide something (the folder flag of a path handed over by the
// shell), a volume that does not answer (a sleeping network share, an unplugged drive) must not
// hold the program for the network's time-out: the check runs on a worker, and a path whose
// volume has not answered within the patience counts as not existing.
//
// Checks never pile up on a volume that hangs: once a check of a volume has overrun, every
// further check of that volume answers "no" at once until the overrun one returns, and the
// workers are a small pool with a bounded queue (a check that finds no room answers "no" too).
// Reading and writing go straight to the file system: they need the volume anyway.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "model/file_system.h"
#include "model/work_pool.h"

inline constexpr std::chrono::milliseconds kExistencePatience{2000};

class BoundedFileSystem final : public FileSystem {
public:
    BoundedFileSystem(std::shared_ptr<FileSystem> inner, std::chrono::milliseconds patience = kExistencePatience,
                      WorkPoolLimits limits = {2, 2});
    ~BoundedFileSystem() override;
    BoundedFileSystem(const BoundedFileSystem&) = delete;
    BoundedFileSystem& operator=(const BoundedFileSystem&) = delete;

    [[nodiscard]] bool IsFile(std::string_view path) const override;
    [[nodiscard]] bool IsFolder(std::string_view path) const override;
    [[nodiscard]] std::optional<std::string> ReadBytes(std::string_view path) const override;
    [[nodiscard]] std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) override;

    // For tests: the checks' workers.
    [[nodiscard]] const WorkPool& Workers() const { return *pool_; }

private:
    enum class Kind { File, Folder };
    bool Check(std::string_view path, Kind kind) const;

    struct Overdue;
    std::shared_ptr<FileSystem> inner_;
    std::chrono::milliseconds patience_;
    std::shared_ptr<Overdue> overdue_;
    std::unique_ptr<WorkPool> pool_;
};

// The volume a Windows path lies on, as the key under which hanging volumes are remembered: "c:"
// for a drive path, "\\server\share" for a network path (in lower case), empty for anything else.
[[nodiscard]] std::string VolumeOf(std::string_view path);
