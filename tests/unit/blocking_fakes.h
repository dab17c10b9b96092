#pragma once
// A file system and a picture maker whose calls for chosen paths hang until the test lets them
// go, as a sleeping network share or an unplugged drive does. Both take calls from any thread.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "editor/entry_pictures.h"
#include "model/file_system.h"
#include "unit/picture_fakes.h"

// Calls that hang on a volume until it is released; a test waits until they have arrived.
class HangingVolumes {
public:
    // Paths starting with `prefix` hang from now on.
    void Hang(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        hanging_.insert(prefix);
    }
    // Lets every call under `prefix` go, those waiting and those to come.
    void Release(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        hanging_.erase(prefix);
        changed_.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard lock(mutex_);
        hanging_.clear();
        changed_.notify_all();
    }
    // Blocks the caller while its path hangs; records the call.
    void Pass(const std::string& path) {
        std::unique_lock lock(mutex_);
        calls_.push_back(path);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !HangsLocked(path); });
        --waiting_;
        changed_.notify_all();
    }
    // Waits (a while at most) until `count` calls hang; answers whether they do.
    bool WaitForHanging(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ >= count; });
    }
    [[nodiscard]] int Hanging() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    [[nodiscard]] std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    bool HangsLocked(const std::string& path) const {
        for (const std::string& prefix : hanging_)
            if (path.starts_with(prefix)) return true;
        return false;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> hanging_;
    std::vector<std::string> calls_;
    int waiting_ = 0;
};

// Folders and files by path; every call passes the hanging volumes first.
class HangingFileSystem : public FileSystem {
public:
    explicit HangingFileSystem(std::shared_ptr<HangingVolumes> volumes) : volumes_(std::move(volumes)) {}
    std::set<std::string> files, folders;  // set up before any worker runs

    bool IsFile(std::string_view path) const override {
        volumes_->Pass(std::string(path));
        return files.contains(std::string(path));
    }
    bool IsFolder(std::string_view path) const override {
        volumes_->Pass(std::string(path));
        return folders.contains(std::string(path));
    }
    std::optional<std::string> ReadBytes(std::string_view) const override { return std::nullopt; }
    std::optional<std::string> ReplaceWhole(std::string_view, std::string_view) override { return std::nullopt; }

private:
    std::shared_ptr<HangingVolumes> volumes_;
};

// The shell has an icon for every target (coloured as FakePictureMaker colours it), after the
// target's volume has answered.
class HangingPictureMaker : public PictureMaker {
public:
    explicit HangingPictureMaker(std::shared_ptr<HangingVolumes> volumes) : volumes_(std::move(volumes)) {}

    std::optional<Pixels> LoadPictureFile(std::string_view path) override {
        volumes_->Pass(std::string(path));
        return std::nullopt;
    }
    std::optional<Pixels> ShellIcon(std::string_view path) override {
        volumes_->Pass(std::string(path));
        return FakePictureMaker::Flat(FakePictureMaker::ShellColour(std::string(path)));
    }
    Pixels Generic(GenericIcon icon) override { return FakePictureMaker::Flat(FakePictureMaker::GenericColour(icon)); }
    Pixels Fixed(std::string_view name) override {
        return FakePictureMaker::Flat(FakePictureMaker::FixedColour(std::string(name)));
    }

private:
    std::shared_ptr<HangingVolumes> volumes_;
};

// A resolver over both, owning them, as the workers keep it.
class HangingResolver : public PictureResolver {
public:
    explicit HangingResolver(std::shared_ptr<HangingVolumes> volumes) : files(volumes), maker(volumes) {}
    Pixels Resolve(const ImageSource& source) override { return resolver.Resolve(source); }
    Pixels Placeholder(const ImageSource& source) override { return resolver.Placeholder(source); }

    HangingFileSystem files;
    HangingPictureMaker maker;
    EntryPictureResolver resolver{files, maker};
};
