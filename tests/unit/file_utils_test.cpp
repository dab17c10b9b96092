#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/file_utils.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Files : ::testing::Test {
    FakeFileSystem fs;
    FakePrompts prompts;
    Windows1252 cp;

    void SetUp() override {
        fs.folders = {"C:", "C:\\Projects", "C:\\Projects\\Both"};
        fs.files = {{"C:\\notes.txt", "caf\xE9"}, {"C:\\Projects\\Both", "a file and a folder by one name"}};
    }
};

}  // namespace

TEST_F(Files, ExistenceTellsFilesFromFolders) {
    EXPECT_TRUE(FileExists(fs, "C:\\notes.txt"));
    EXPECT_FALSE(FileExists(fs, "C:\\Projects"));
    EXPECT_FALSE(FileExists(fs, ""));
    EXPECT_TRUE(FolderExists(fs, "C:\\Projects"));
    EXPECT_FALSE(FolderExists(fs, "C:\\notes.txt"));
    EXPECT_FALSE(FolderExists(fs, ""));
}

TEST_F(Files, ReadingDecodesFromTheCodePage) {
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\notes.txt"), "café");
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\missing.tkm"), "");
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\Projects"), "");
}

TEST_F(Files, AFileThatCannotBeReadIsToldFromAnEmptyOne) {
    fs.files["C:\\locked.tkm"] = "<menus/>";
    fs.unreadable.insert("C:\\locked.tkm");
    fs.files["C:\\empty.tkm"] = "";
    EXPECT_EQ(TryReadTextFile(fs, cp, "C:\\locked.tkm"), std::nullopt);
    EXPECT_EQ(TryReadTextFile(fs, cp, "C:\\empty.tkm"), std::optional<std::string>(""));
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\locked.tkm"), "");
}

TEST_F(Files, WritingEncodesIntoTheCodePageWithoutQuestionWhenOverwriting) {
    WriteTextFile(fs, cp, prompts, "Café €\r\n", "C:\\notes.txt", true);
    EXPECT_EQ(fs.files["C:\\notes.txt"], "Caf\xE9 \x80\r\n");
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(Files, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
    prompts.answer = false;
    WriteTextFile(fs, cp, prompts, "new", "C:\\notes.txt", false);
    EXPECT_EQ(fs.files["C:\\notes.txt"], "caf\xE9");
    EXPECT_THAT(prompts.shown, ElementsAre(FakePrompts::Shown{"question", std::string(kOverwriteQuestion), "TovrinKits"}));

    prompts.answer = true;
    WriteTextFile(fs, cp, prompts, "new", "C:\\notes.txt", false);
    EXPECT_EQ(fs.files["C:\\notes.txt"], "new");

    prompts.shown.clear();
    WriteTextFile(fs, cp, prompts, "fresh", "C:\\fresh.txt", false);  // nothing to overwrite: no question
    EXPECT_EQ(fs.files["C:\\fresh.txt"], "fresh");
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(Files, AFailedWriteIsShownAndLeavesTheOldFile) {
    fs.failWrites["C:\\notes.txt"] = "Access is denied.";
    WriteTextFile(fs, cp, prompts, "new", "C:\\notes.txt", true);
    EXPECT_EQ(fs.files["C:\\notes.txt"], "caf\xE9");
    EXPECT_THAT(prompts.shown,
                ElementsAre(FakePrompts::Shown{"message", "Error on writing to file:Access is denied.", "TovrinKits"}));
}

struct LastPartCase {
    std::string path;
    std::string part;
    int flag;
};

class LastPathPartCases : public Files, public ::testing::WithParamInterface<LastPartCase> {};

TEST_P(LastPathPartCases, GivesTheLastPartAndTheFolderFlag) {
    const auto result = GetLastPathPart(fs, GetParam().path);
    EXPECT_EQ(result.part, GetParam().part);
    EXPECT_EQ(result.folderFlag, GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Paths, LastPathPartCases, ::testing::Values(
    LastPartCase{"C:\\Projects\\", "Projects", 1},
    LastPartCase{"C:\\Projects", "Projects", 1},
    LastPartCase{"C:\\", "C:", 0},              // nothing is left to test once the backslash goes
    LastPartCase{"notes.txt", "notes.txt", 0},
    LastPartCase{"C:\\notes.txt", "notes.txt", 0},
    LastPartCase{"C:\\Projects\\Both", "Both", 0},  // a file by that name wins over the folder
    LastPartCase{"C:\\Missing\\", "Missing", 0},
    LastPartCase{"\\\\server\\share\\", "share", 0},
    LastPartCase{"", "", 0},
    LastPartCase{"\\", "", 0},
    LastPartCase{"/m", "/m", 0},
    LastPartCase{"C:\\a\\\\", "", 0}));
