#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/file_utils.h"
#include "model/menu_file.h"
#include "unit/fakes.h"
#include "win/text.h"
#include "win/windows_code_page.h"
#include "win/windows_file_system.h"
#include "win32/scratch_folder.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct RealFiles : ::testing::Test {
    ScratchFolder folder;
    win::WindowsFileSystem fs;
    win::WindowsCodePage cp;
    FakePrompts prompts;

    std::string Bytes(const std::string& path) { return fs.ReadBytes(path).value_or("<unreadable>"); }

    std::vector<std::string> FolderContent() {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(win::Widen(folder.Path("*")).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(win::Narrow(name));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(RealFiles, ExistenceOnRealPaths) {
    const auto file = folder.Path("notes.txt");
    WriteTextFile(fs, cp, prompts, "x", file, true);
    EXPECT_TRUE(FileExists(fs, file));
    EXPECT_FALSE(FolderExists(fs, file));
    EXPECT_TRUE(FolderExists(fs, folder.Path()));
    EXPECT_TRUE(FolderExists(fs, folder.Path() + "\\"));
    EXPECT_FALSE(FileExists(fs, folder.Path()));
    EXPECT_FALSE(FileExists(fs, folder.Path("missing.txt")));
    EXPECT_FALSE(FileExists(fs, ""));
    EXPECT_FALSE(FolderExists(fs, ""));
    EXPECT_TRUE(FolderExists(fs, "C:\\windows"));
}

TEST_F(RealFiles, WritesAndReadsInTheCodePageWithoutAddingAnything) {
    const auto file = folder.Path("Bücher 中文.tkm");
    WriteTextFile(fs, cp, prompts, "Café €\r\nend", file, true);
    EXPECT_EQ(Bytes(file), "Caf\xE9 \x80\r\nend");
    EXPECT_EQ(ReadTextFile(fs, cp, file), "Café €\r\nend");
    WriteTextFile(fs, cp, prompts, "short", file, true);
    EXPECT_EQ(Bytes(file), "short");
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_THAT(FolderContent(), ElementsAre("Bücher 中文.tkm"));  // no temporary file is left
}

TEST_F(RealFiles, AskBeforeOverwritingWhenTold) {
    const auto file = folder.Path("a.tkm");
    WriteTextFile(fs, cp, prompts, "old", file, true);
    prompts.answer = false;
    WriteTextFile(fs, cp, prompts, "new", file, false);
    EXPECT_EQ(Bytes(file), "old");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "File already exists. Do you want to overwrite the file?");
}

TEST_F(RealFiles, AReadOnlyTargetKeepsItsContentAndTheFailureIsShown) {
    const auto file = folder.Path("locked.tkm");
    WriteTextFile(fs, cp, prompts, "the user's menu", file, true);
    ASSERT_TRUE(SetFileAttributesW(win::Widen(file).c_str(), FILE_ATTRIBUTE_READONLY));

    WriteTextFile(fs, cp, prompts, "new", file, true);

    EXPECT_EQ(Bytes(file), "the user's menu");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, "message");
    EXPECT_EQ(prompts.shown[0].title, "TovrinKits");
    EXPECT_THAT(prompts.shown[0].text, ::testing::StartsWith("Error on writing to file:"));
    EXPECT_GT(prompts.shown[0].text.size(), std::string("Error on writing to file:").size());
    EXPECT_THAT(FolderContent(), ElementsAre("locked.tkm"));
}

TEST_F(RealFiles, AWriteIntoAMissingFolderIsShown) {
    WriteTextFile(fs, cp, prompts, "x", folder.Path("no such folder\\a.tkm"), true);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_THAT(prompts.shown[0].text, ::testing::StartsWith("Error on writing to file:"));
}

TEST_F(RealFiles, GetLastPathPartTestsRealFolders) {
    const auto sub = folder.Path("Projects");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(sub).c_str(), nullptr));
    const auto asFolder = GetLastPathPart(fs, sub + "\\");
    EXPECT_EQ(asFolder.part, "Projects");
    EXPECT_EQ(asFolder.folderFlag, 1);
    const auto drive = GetLastPathPart(fs, "C:\\");
    EXPECT_EQ(drive.part, "C:");
    EXPECT_EQ(drive.folderFlag, 0);
}

TEST_F(RealFiles, AMenuSurvivesASaveAndAnOpenOnDisk) {
    auto entry = std::make_shared<clsMenuItem>();
    entry->Menu_ID = 1;
    entry->Menu_Key = "M1";
    entry->Parant_Menu = "M0";
    entry->Caption = "Ā & 中文 \xF0\x9F\x98\x80 é\tx";
    entry->FilePath = "C:\\Ω\\\"q\".txt";
    const auto file = folder.Path("menu.tkm");
    WriteTextFile(fs, cp, prompts, FormatMenuText({entry}, cp), file, true);
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_THAT(Bytes(file), ::testing::HasSubstr("&#x100; &amp; &#x4E2D;&#x6587; &#x1F600; \xE9&#9;x"));

    clsMenuItems items;
    ParseMenuText(ReadTextFile(fs, cp, file), items);
    ASSERT_TRUE(items.MenuItem("M1"));
    EXPECT_EQ(items.MenuItem("M1")->Caption, entry->Caption);
    EXPECT_EQ(items.MenuItem("M1")->FilePath, entry->FilePath);
}
