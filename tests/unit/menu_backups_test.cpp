// Numbered backups of a menu file: the names, the stored count, the rotation at every save, and
// what a backup that cannot be kept does (the save goes on, the user is told once).

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/document_views_adapter.h"
#include "editor/menu_views.h"
#include "model/menu_backups.h"
#include "model/menu_document.h"
#include "model/menu_file.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const std::string kWork = "C:\\Menus\\Work.tkm";
const std::string kFolder = "C:\\Menus\\Work.tkm.backups";

std::string Backup(int number) {
    return kFolder + "\\Work." + std::to_string(number) + ".tkm";
}

}  // namespace

TEST(BackupNames, AFolderBesideTheFileNamedAfterIt) {
    struct Case {
        const char* menu;
        const char* third;
    };
    const Case cases[] = {
        {"C:\\Menus\\Work.tkm", "C:\\Menus\\Work.tkm.backups\\Work.3.tkm"},
        {"C:\\Menus\\Work.TKM", "C:\\Menus\\Work.TKM.backups\\Work.3.tkm"},
        {"C:\\Menus\\Work", "C:\\Menus\\Work.backups\\Work.3.tkm"},  // a name typed without the ending
        {"C:\\Menus\\Work.xml", "C:\\Menus\\Work.xml.backups\\Work.xml.3.tkm"},
        {"\\\\server\\share\\a.b.tkm", "\\\\server\\share\\a.b.tkm.backups\\a.b.3.tkm"},
        {"Work.tkm", "Work.tkm.backups\\Work.3.tkm"},
        {"C:\\Menus\\.tkm", "C:\\Menus\\.tkm.backups\\.tkm.3.tkm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupPath(c.menu, 3), c.third) << c.menu;
        EXPECT_EQ(BackupFolder(c.menu), std::string(c.menu) + ".backups");
    }
}

TEST(BackupNames, TheCountComesFromTheStoredSettings) {
    struct Case {
        std::optional<std::string> stored;
        int count;
    };
    const Case cases[] = {
        {std::nullopt, 5}, {"0", 0}, {"1", 1}, {"12", 12}, {"99", 99}, {"100", 99}, {"99999999999", 99},
        {"", 5},           {"-3", 5}, {"junk", 5}, {" 3", 5}, {"3x", 5}, {"-99999999999", 5},
    };
    for (const auto& c : cases) {
        FakeSettingsStore settings;
        if (c.stored) settings.WriteSetting("Tovrinkits", "Settings", "BackupCount", *c.stored);
        EXPECT_EQ(BackupCount(settings), c.count) << c.stored.value_or("(none)");
    }
}

namespace {

// The document as the program saves it, over a fake file system.
struct Backups : ::testing::Test {
    FakeFileSystem fs;
    Windows1252 cp;
    FakePrompts prompts;
    FakeSettingsStore settings;
    TreeModel tree;
    DocumentState state;
    MenuViews views{tree, std::make_shared<ImageList>(), state};
    MenuViewsDocument adapter{views, [](std::string_view) {}, [](bool) {}};
    MenuDocument document{fs, cp, prompts, settings, adapter, state};
    int saves = 0;

    void SetUp() override {
        fs.folders = {"C:", "C:\\Menus"};
        fs.files[kWork] = Version(0);
        document.OpenMenuFile(kWork);
    }
    void TearDown() override { gMenuItems.reset(); }

    // The file after the n-th save (0: as it was at the start).
    static std::string Version(int n) {
        return "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"\" FileType=\"0\">v" +
               std::to_string(n) + "</Menu></menus>";
    }
    // A change and a save, as the Save command makes them.
    void ChangeAndSave() {
        gMenuItems->MenuItem("M1")->Caption = "v" + std::to_string(++saves);
        state.IsDirty = true;
        document.SaveMenuFile(kWork, false);
    }
    std::vector<std::string> BackupFiles() const {
        std::vector<std::string> names;
        for (const auto& [path, bytes] : fs.files) {
            if (path.starts_with(kFolder + "\\")) names.push_back(path.substr(kFolder.size() + 1));
        }
        return names;
    }
};

}  // namespace

TEST_F(Backups, EachSaveKeepsThePreviousVersionAndTheLastFiveRotate) {
    ChangeAndSave();
    EXPECT_THAT(BackupFiles(), ElementsAre("Work.1.tkm"));
    EXPECT_EQ(fs.files[Backup(1)], Version(0)) << "the exact previous file";
    for (int i = 0; i < 6; ++i) ChangeAndSave();

    EXPECT_EQ(fs.files[kWork], Version(7));
    EXPECT_THAT(BackupFiles(), ElementsAre("Work.1.tkm", "Work.2.tkm", "Work.3.tkm", "Work.4.tkm", "Work.5.tkm"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(fs.files[Backup(n)], Version(7 - n)) << "backup " << n;
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_EQ(fs.replaceCalls, 7) << "one write per save: the backups are renamed, never written";
}

TEST_F(Backups, ABackupOpensAsAnOrdinaryMenuFile) {
    ChangeAndSave();
    ChangeAndSave();
    document.OpenMenuFile(Backup(2));
    ASSERT_TRUE(gMenuItems->MenuItem("M1"));
    EXPECT_EQ(gMenuItems->MenuItem("M1")->Caption, "v0");
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(Backups, TheStoredCountDecidesAndZeroKeepsNone) {
    settings.WriteSetting("Tovrinkits", "Settings", "BackupCount", "2");
    for (int i = 0; i < 4; ++i) ChangeAndSave();
    EXPECT_THAT(BackupFiles(), ElementsAre("Work.1.tkm", "Work.2.tkm"));
    EXPECT_EQ(fs.files[Backup(2)], Version(2));

    // A lower count takes the backups above it away at the next save.
    settings.WriteSetting("Tovrinkits", "Settings", "BackupCount", "1");
    ChangeAndSave();
    EXPECT_THAT(BackupFiles(), ElementsAre("Work.1.tkm"));
    EXPECT_EQ(fs.files[Backup(1)], Version(4));

    settings.WriteSetting("Tovrinkits", "Settings", "BackupCount", "0");
    ChangeAndSave();
    EXPECT_EQ(fs.files[kWork], Version(6));
    EXPECT_EQ(fs.files[Backup(1)], Version(4)) << "nothing is kept, and nothing taken away";
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(Backups, ANewFileHasNoPreviousVersionAndMakesNoFolder) {
    fs.files.erase(kWork);
    ChangeAndSave();
    EXPECT_EQ(fs.files[kWork], Version(1));
    EXPECT_FALSE(fs.folders.contains(kFolder));
    EXPECT_THAT(BackupFiles(), IsEmpty());
}

// A gap is filled by the backups below it moving up; none above it moves or goes.
TEST_F(Backups, EarlierBackupsWithGapsMoveUpAndOnlyTheBackupFolderIsTouched) {
    fs.folders.insert(kFolder);
    fs.files[Backup(1)] = "one";
    fs.files[Backup(2)] = "two";
    fs.files[Backup(4)] = "four";
    fs.files[Backup(5)] = "five";
    fs.files[Backup(7)] = "above the count";
    fs.files[kFolder + "\\notes.txt"] = "the user's";
    fs.files["C:\\Menus\\Work.1.tkm"] = "beside the menu, not a backup";
    ChangeAndSave();
    EXPECT_THAT(BackupFiles(), ElementsAre("Work.1.tkm", "Work.2.tkm", "Work.3.tkm", "Work.4.tkm", "Work.5.tkm",
                                           "notes.txt"));
    EXPECT_EQ(fs.files[Backup(1)], Version(0));
    EXPECT_EQ(fs.files[Backup(2)], "one");
    EXPECT_EQ(fs.files[Backup(3)], "two");
    EXPECT_EQ(fs.files[Backup(4)], "four");
    EXPECT_EQ(fs.files[Backup(5)], "five");
    EXPECT_EQ(fs.files["C:\\Menus\\Work.1.tkm"], "beside the menu, not a backup");
}

struct BackupFault {
    const char* name;
    std::function<void(FakeFileSystem&)> arrange;
    const char* why;
};

class BackupFaults : public Backups, public ::testing::WithParamInterface<BackupFault> {};

// The save is what the user asked for: it goes ahead, and the user learns that no backup was
// kept, once, not at every save; a backup that works again ends the silence.
TEST_P(BackupFaults, TheSaveGoesOnAndTheUserIsToldOnce) {
    fs.folders.insert(kFolder);
    fs.files[Backup(1)] = "one";
    fs.files[Backup(5)] = "five";
    GetParam().arrange(fs);

    ChangeAndSave();
    EXPECT_EQ(fs.files[kWork], Version(1));
    EXPECT_FALSE(state.IsDirty);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, "message");
    EXPECT_EQ(prompts.shown[0].title, "Tovrin Kits 1.0");
    EXPECT_THAT(prompts.shown[0].text,
                HasSubstr("The menu was saved, but its previous version could not be kept as a backup in \"" + kFolder +
                          "\"."));
    EXPECT_THAT(prompts.shown[0].text, HasSubstr(GetParam().why));
    EXPECT_TRUE(std::any_of(fs.files.begin(), fs.files.end(), [](const auto& file) { return file.second == "one"; }))
        << "an earlier backup is never overwritten";

    ChangeAndSave();
    EXPECT_EQ(fs.files[kWork], Version(2));
    EXPECT_EQ(prompts.shown.size(), 1u) << "told once";

    fs.refused.clear();
    fs.keepsPrevious = true;
    ChangeAndSave();
    EXPECT_EQ(fs.files[Backup(1)], Version(2));
    fs.keepsPrevious = false;
    ChangeAndSave();
    EXPECT_EQ(prompts.shown.size(), 2u) << "after a backup that worked, a new failure is told again";
}

INSTANTIATE_TEST_SUITE_P(Faults, BackupFaults, ::testing::Values(
    BackupFault{"FolderCannotBeMade",
                [](FakeFileSystem& fs) {
                    fs.folders.erase(kFolder);
                    fs.refused.insert(kFolder);
                },
                "The folder \"C:\\Menus\\Work.tkm.backups\" cannot be made."},
    BackupFault{"OldestCannotBeRemoved",
                [](FakeFileSystem& fs) {
                    for (int n = 2; n <= 4; ++n) fs.files[Backup(n)] = "full";
                    fs.refused.insert(Backup(5));
                },
                "The oldest backup \"C:\\Menus\\Work.tkm.backups\\Work.5.tkm\" cannot be removed."},
    BackupFault{"NewestCannotMoveUp", [](FakeFileSystem& fs) { fs.refused.insert(Backup(1)); },
                "The backup \"C:\\Menus\\Work.tkm.backups\\Work.1.tkm\" cannot be renamed to make room."},
    BackupFault{"TheReplaceKeepsNothing", [](FakeFileSystem& fs) { fs.keepsPrevious = false; },
                "The file system did not keep it."}),
    [](const auto& info) { return std::string(info.param.name); });

// A save that fails keeps the document changed as before; the backups are left as they were
// (made room for, at most), and no second message speaks of backups.
TEST_F(Backups, AFailedSaveLeavesTheFileAndSaysNothingOfBackups) {
    ChangeAndSave();
    fs.failWrites[kWork] = "Disk full.";
    ChangeAndSave();
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(fs.files[kWork], Version(1));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Error on writing to file:Disk full.");
    EXPECT_EQ(fs.files[Backup(2)], Version(0));
    EXPECT_FALSE(fs.IsFile(Backup(1))) << "room was made, nothing was written";

    fs.failWrites.clear();
    document.SaveMenuFile(kWork, false);
    EXPECT_FALSE(state.IsDirty);
    EXPECT_EQ(fs.files[kWork], Version(2));
    EXPECT_EQ(fs.files[Backup(1)], Version(1));
}

// Room is made before the write, and a write that fails leaves the room free: saves that fail
// one after another (a full disk, the save retried at exit) use that room again and never eat
// into the backups that are left.
TEST_F(Backups, SavesThatFailInARowLoseNoFurtherBackup) {
    for (int i = 0; i < 5; ++i) ChangeAndSave();  // Work.1 .. Work.5 hold v4 .. v0
    fs.failWrites[kWork] = "Disk full.";
    gMenuItems->MenuItem("M1")->Caption = "v6";
    state.IsDirty = true;
    for (int i = 0; i < 6; ++i) document.SaveMenuFile(kWork, false);
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(fs.files[kWork], Version(5));

    fs.failWrites.clear();
    document.SaveMenuFile(kWork, false);
    EXPECT_FALSE(state.IsDirty);
    EXPECT_EQ(fs.files[kWork], Version(6));
    EXPECT_THAT(BackupFiles(), ElementsAre("Work.1.tkm", "Work.2.tkm", "Work.3.tkm", "Work.4.tkm", "Work.5.tkm"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(fs.files[Backup(n)], Version(6 - n)) << "backup " << n;
}
