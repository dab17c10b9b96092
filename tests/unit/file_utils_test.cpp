/*
 * Tests the file helpers against a fake file system, a fake prompt recorder and a Windows-1252
 * code page. They cover existence checks, reading and decoding text, writing with an overwrite
 * question, the messages for a failed write or conversion, and splitting the last part off a path.
 * Each test starts from the fixture's folders and files, then adds unreadable or too-large marks
 * or write failures to the fake before calling a helper. BrokenCodePage drives the paths where
 * text cannot be converted, and prompts are checked by what the fake recorded, in order.
 */
#include <new>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/file_utils.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A code page whose conversions fail outright, or run out of memory, as the platform's can.
class BrokenCodePage : public CodePage {
public:
    // When set, every converting member throws std::bad_alloc instead of answering nullopt, so one
    // object covers both ways a conversion can fail.
    bool outOfMemory = false;
    // Decode has no failure value and answers an empty string.
    std::string Decode(std::string_view) const override { return {}; }
    std::optional<std::string> TryDecode(std::string_view) const override { return Fail(); }
    std::optional<std::string> Encode(std::string_view) const override { return Fail(); }
    std::optional<std::string> EncodeLossy(std::string_view) const override { return Fail(); }

private:
    // Shared by TryDecode, Encode and EncodeLossy: it throws when outOfMemory is set and otherwise
    // reports failure as nullopt.
    std::optional<std::string> Fail() const {
        if (outOfMemory) throw std::bad_alloc();
        return std::nullopt;
    }
};

// Each test gets a fresh fake file system, prompt recorder and code page, filled by SetUp.
struct Files : ::testing::Test {
    FakeFileSystem fs;
    FakePrompts prompts;
    Windows1252 cp;

    void SetUp() override {
        // C:\Projects\Both is a folder here and also a file in SetUp's next line; the last-part
        // cases use it to show which one wins.
        fs.folders = {"C:", "C:\\Projects", "C:\\Projects\\Both"};
        // notes.txt holds Windows-1252 bytes that the reading test expects to decode to "café".
        fs.files = {{"C:\\notes.txt", "caf\xE9"}, {"C:\\Projects\\Both", "a file and a folder by one name"}};
    }
};

}  // namespace

TEST_F(Files, ExistenceTellsFilesFromFolders) {
    EXPECT_TRUE(FileExists(fs, "C:\\notes.txt"));
    EXPECT_FALSE(FileExists(fs, "C:\\Projects"));
    // An empty path is neither a file nor a folder.
    EXPECT_FALSE(FileExists(fs, ""));
    EXPECT_TRUE(FolderExists(fs, "C:\\Projects"));
    EXPECT_FALSE(FolderExists(fs, "C:\\notes.txt"));
    EXPECT_FALSE(FolderExists(fs, ""));
}

TEST_F(Files, ReadingDecodesFromTheCodePage) {
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\notes.txt"), "café");
    // A missing file and a folder both read as an empty string through ReadTextFile.
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\missing.tkm"), "");
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\Projects"), "");
}

// TryReadTextFile tells "cannot be read" (nullopt) from an empty file (""), while ReadTextFile
// answers "" for both.
TEST_F(Files, AFileThatCannotBeReadIsToldFromAnEmptyOne) {
    fs.files["C:\\locked.tkm"] = "<menus/>";
    fs.unreadable.insert("C:\\locked.tkm");
    fs.files["C:\\empty.tkm"] = "";
    EXPECT_EQ(TryReadTextFile(fs, cp, "C:\\locked.tkm"), std::nullopt);
    EXPECT_EQ(TryReadTextFile(fs, cp, "C:\\empty.tkm"), std::optional<std::string>(""));
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\locked.tkm"), "");
}

// A file too large for memory, or one the code page cannot convert, answers "cannot be read"
// like a locked one; the caller then never takes it for an empty menu.
TEST_F(Files, AFileThatCannotBeTakenInAnswersNothing) {
    fs.files["C:\\huge.tkm"] = "<menus/>";
    // The tooLarge set makes the fake report the file as too big to take in, although its bytes
    // are present.
    fs.tooLarge.insert("C:\\huge.tkm");
    EXPECT_EQ(TryReadTextFile(fs, cp, "C:\\huge.tkm"), std::nullopt);
    EXPECT_EQ(ReadTextFile(fs, cp, "C:\\huge.tkm"), "");

    BrokenCodePage broken;
    EXPECT_EQ(TryReadTextFile(fs, broken, "C:\\notes.txt"), std::nullopt);
    broken.outOfMemory = true;
    EXPECT_EQ(TryReadTextFile(fs, broken, "C:\\notes.txt"), std::nullopt);
    // Even with a code page that throws, a missing file answers an empty string, not nullopt.
    EXPECT_EQ(TryReadTextFile(fs, broken, "C:\\missing.tkm"), std::optional<std::string>(""));
}

TEST_F(Files, WritingEncodesIntoTheCodePageWithoutQuestionWhenOverwriting) {
    // The final true means overwrite without asking; "€" encodes to byte 0x80, and "\r\n" passes
    // through unchanged.
    WriteTextFile(fs, cp, prompts, "Café €\r\n", "C:\\notes.txt", true);
    EXPECT_EQ(fs.files["C:\\notes.txt"], "Caf\xE9 \x80\r\n");
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(Files, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
    // With the user answering no, the file keeps its bytes and exactly one question is recorded,
    // with the kind, text and title shown below.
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

TEST_F(Files, AFailedWriteIsShownAndLeavesTheOldFileUntilALaterSaveSucceeds) {
    // failWrites maps a path to an error text; the shown message is "Error on writing to file:"
    // followed by that text with no space between.
    fs.failWrites["C:\\notes.txt"] = "Access is denied.";
    EXPECT_FALSE(WriteTextFile(fs, cp, prompts, "new", "C:\\notes.txt", true));
    EXPECT_EQ(fs.files["C:\\notes.txt"], "caf\xE9");
    EXPECT_THAT(prompts.shown,
                ElementsAre(FakePrompts::Shown{"message", "Error on writing to file:Access is denied.", "TovrinKits"}));

    fs.failWrites.clear();  // the cause is gone
    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "new", "C:\\notes.txt", true));
    EXPECT_EQ(fs.files["C:\\notes.txt"], "new");
}

// An empty or cut file in place of the menu would be a lost menu: a text that cannot be
// converted writes nothing at all, and the message says where the content still is.
TEST_F(Files, ATextThatCannotBeConvertedWritesNothing) {
    BrokenCodePage broken;
    // Both failure modes must give the same result and the same two messages.
    for (bool outOfMemory : {false, true}) {
        broken.outOfMemory = outOfMemory;
        prompts.shown.clear();
        EXPECT_FALSE(WriteTextFile(fs, broken, prompts, "new", "C:\\notes.txt", true));
        EXPECT_FALSE(WriteTextFile(fs, broken, prompts, "new", "C:\\fresh.tkm", true));
        // replaceCalls stays 0: a failed conversion stops before the file system is asked to
        // replace or create anything.
        EXPECT_EQ(fs.replaceCalls, 0);
        EXPECT_EQ(fs.files["C:\\notes.txt"], "caf\xE9");
        EXPECT_FALSE(fs.files.contains("C:\\fresh.tkm"));
        // For an existing file the message says its previous content is unchanged; for a new one,
        // that nothing was written.
        EXPECT_THAT(prompts.shown,
                    ElementsAre(FakePrompts::Shown{"message",
                                                   "Error on writing to file:The text could not be converted to the system "
                                                   "code page. The previous content of \"C:\\notes.txt\" is unchanged.",
                                                   "TovrinKits"},
                                FakePrompts::Shown{"message",
                                                   "Error on writing to file:The text could not be converted to the system "
                                                   "code page. Nothing was written.",
                                                   "TovrinKits"}));
    }
}

// Pairs a KeptContent value with the text DescribeReplaceFailure must produce for it.
struct KeptCase {
    KeptContent kept;
    std::string description;
};

class FailureDescriptions : public ::testing::TestWithParam<KeptCase> {};

TEST_P(FailureDescriptions, SayWhereTheContentIs) {
    EXPECT_EQ(DescribeReplaceFailure("Disk full.", "C:\\m.tkm", GetParam().kept), GetParam().description);
}

// From these cases: a true first field gives the "unchanged" sentence, and otherwise each
// non-empty path adds its own sentence, the new content's first. With both paths empty, the text
// says nothing was written.
INSTANTIATE_TEST_SUITE_P(Whereabouts, FailureDescriptions, ::testing::Values(
    KeptCase{{true, "", ""}, "Disk full. The previous content of \"C:\\m.tkm\" is unchanged."},
    KeptCase{{false, "", ""}, "Disk full. Nothing was written."},
    KeptCase{{false, "C:\\m.tkm.~1.tmp", "C:\\m.tkm.~1.bak"},
             "Disk full. The new content was kept in \"C:\\m.tkm.~1.tmp\". "
             "The previous content is in \"C:\\m.tkm.~1.bak\"."},
    KeptCase{{false, "C:\\m.tkm.~1.tmp", ""}, "Disk full. The new content was kept in \"C:\\m.tkm.~1.tmp\"."},
    KeptCase{{false, "", "C:\\m.tkm.~1.bak"}, "Disk full. The previous content is in \"C:\\m.tkm.~1.bak\"."}));

struct LastPartCase {
    std::string path;
    std::string part;
    // In the cases, 1 appears only when the path names an existing folder and no file has that
    // name.
    int flag;
};

// Combines the Files fixture with parameters so that GetLastPathPart sees the fixture's folders
// and files.
class LastPathPartCases : public Files, public ::testing::WithParamInterface<LastPartCase> {};

TEST_P(LastPathPartCases, GivesTheLastPartAndTheFolderFlag) {
    const auto result = GetLastPathPart(fs, GetParam().path);
    EXPECT_EQ(result.part, GetParam().part);
    EXPECT_EQ(result.folderFlag, GetParam().flag);
}

// One trailing backslash is dropped before the last part is taken. "C:\Missing\" gives flag 0
// because no such folder exists, "/m" is kept whole because a forward slash does not split, and a
// doubled trailing backslash leaves an empty part.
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
