// Existence checks with a bounded wait: a volume that does not answer counts as holding nothing,
// the command that asked goes on, and the checks never pile up threads on it.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "editor/parse_command.h"
#include "model/bounded_file_system.h"
#include "model/file_utils.h"
#include "model/menu_items.h"
#include "unit/blocking_fakes.h"
#include "unit/fakes.h"

namespace {

constexpr auto kPatience = std::chrono::milliseconds(50);

struct BoundedChecks : ::testing::Test {
    std::shared_ptr<HangingVolumes> volumes = std::make_shared<HangingVolumes>();
    std::shared_ptr<HangingFileSystem> files = std::make_shared<HangingFileSystem>(volumes);
    BoundedFileSystem bounded{files, kPatience, {2, 2}};

    void SetUp() override {
        files->folders = {"C:\\Projects", "\\\\nas\\share\\Photos", "Q:\\Old"};
        files->files = {"C:\\notes.txt"};
    }
    void TearDown() override { volumes->ReleaseAll(); }
};

}  // namespace

TEST(VolumeOf, NamesTheDriveOrTheShare) {
    EXPECT_EQ(VolumeOf("C:\\Projects\\x"), "c:");
    EXPECT_EQ(VolumeOf("q:"), "q:");
    EXPECT_EQ(VolumeOf("\\\\NAS\\Share\\Photos\\a.jpg"), "\\\\nas\\share");
    EXPECT_EQ(VolumeOf("\\\\192.0.2.1\\share"), "\\\\192.0.2.1\\share");
    EXPECT_EQ(VolumeOf("notes.txt"), "");
    EXPECT_EQ(VolumeOf(""), "");
}

TEST_F(BoundedChecks, AnAnsweringVolumeGivesItsAnswer) {
    EXPECT_TRUE(bounded.IsFolder("C:\\Projects"));
    EXPECT_FALSE(bounded.IsFile("C:\\Projects"));
    EXPECT_TRUE(bounded.IsFile("C:\\notes.txt"));
    EXPECT_EQ(GetLastPathPart(bounded, "C:\\Projects\\").folderFlag, 1);
}

// The first check waits out its patience; while it hangs, every check of that volume answers at
// once, without another thread; other volumes still answer; and once the volume is back, so are
// its answers.
TEST_F(BoundedChecks, AHangingVolumeCountsAsEmptyWithoutPilingUpChecks) {
    volumes->Hang("\\\\nas\\");
    EXPECT_FALSE(bounded.IsFolder("\\\\nas\\share\\Photos"));
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(bounded.IsFile("\\\\nas\\share\\Photos\\" + std::to_string(i)));
    EXPECT_EQ(volumes->Hanging(), 1);
    EXPECT_LE(bounded.Workers().Threads(), 2);
    EXPECT_TRUE(bounded.IsFolder("C:\\Projects"));

    volumes->Release("\\\\nas\\");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bounded.IsFolder("\\\\nas\\share\\Photos") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(bounded.IsFolder("\\\\nas\\share\\Photos"));
}

// Volumes that all hang hold the pool's threads and its queue; a check that finds no room answers
// "no" at once instead of starting a thread of its own.
TEST_F(BoundedChecks, ManyHangingVolumesNeverTakeMoreThanThePool) {
    for (char drive = 'D'; drive <= 'Z'; ++drive) volumes->Hang(std::string(1, drive) + ":");
    for (char drive = 'D'; drive <= 'Z'; ++drive) EXPECT_FALSE(bounded.IsFolder(std::string(1, drive) + ":\\Old"));
    EXPECT_EQ(bounded.Workers().Threads(), 2);
    EXPECT_LE(bounded.Workers().Queued(), 2u);
    EXPECT_EQ(volumes->Hanging(), 2);
}

// A folder on a share that does not answer is handed over like any path: the command goes on and
// adds the entry, as a file (kind 0), once the wait is over.
TEST_F(BoundedChecks, AHandedOverFolderOnAHangingShareIsAddedAsAFile) {
    volumes->Hang("\\\\nas\\");
    CreateMenuItems();
    FakeSettingsStore store;
    store.WriteSetting("Tovrinkits", "Settings", "Command", "\\\\nas\\share\\Photos\\");
    struct Target : AddToMenuTarget {
        MenuItemPtr added;
        bool shown = false;
        std::string SelectedKey() const override { return {}; }
        void ShowAddedEntry(const MenuItemPtr& entry) override { added = entry; }
        void PumpMessages() override {}
        void RunShow() override { shown = true; }
        void ShowFailure(std::string_view) override {}
    } target;
    AddToMenuClick(store, bounded, gMenuItems.get(), target);
    ASSERT_TRUE(target.added);
    EXPECT_EQ(target.added->Caption, "Photos");
    EXPECT_EQ(target.added->FileType, 0);
    EXPECT_EQ(target.added->FilePath, "\\\\nas\\share\\Photos\\");
    EXPECT_TRUE(target.shown);
    gMenuItems.reset();
}
