#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/bounded_file_system.h"
#include "model/file_utils.h"
#include "model/menu_file.h"
#include "unit/fakes.h"
#include "win/errors.h"
#include "win/file_calls.h"
#include "win/text.h"
#include "win/windows_code_page.h"
#include "win/windows_file_system.h"
#include "win32/faulty_calls.h"
#include "win32/scratch_folder.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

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

// A symbolic link at `link` to `target` (a name relative to the link's folder, "/" between
// parts). Wine 8 answers CreateSymbolicLinkW with success and makes nothing, so under Wine the
// host's own ln makes the link (Wine starts a host program like any other); on Windows the call
// itself does, where the system allows it without elevation. False when no link could be made.
bool MakeSymbolicLink(const std::string& link, const std::string& target) {
    const std::wstring wideLink = win::Widen(link);
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixName) {
        std::wstring windowsTarget = win::Widen(target);
        std::replace(windowsTarget.begin(), windowsTarget.end(), L'/', L'\\');
        return CreateSymbolicLinkW(wideLink.c_str(), windowsTarget.c_str(), 0x2 /* unprivileged create */) &&
               GetFileAttributesW(wideLink.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    char* hostLink = unixName(wideLink.c_str());
    if (!hostLink) return false;
    std::wstring command = L"ln -s \"" + win::Widen(target) + L"\" \"" + win::Widen(hostLink) + L"\"";
    HeapFree(GetProcessHeap(), 0, hostLink);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Detached, so that the host program's output is not the test's (whose reader waits for
    // every holder of it to end).
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A host program's end is not reported to Wine's handles: wait for the link itself.
    for (int wait = 0; wait < 200; ++wait) {
        if (GetFileAttributesW(wideLink.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(10);
    }
    return false;
}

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

// The checks a command waits for only so long give the real answers of volumes that answer, and
// "nothing there" for a share that is never reached and a drive that is not there.
TEST_F(RealFiles, BoundedChecksOnRealPaths) {
    BoundedFileSystem bounded(std::make_shared<win::WindowsFileSystem>());
    const auto file = folder.Path("notes.txt");
    WriteTextFile(fs, cp, prompts, "x", file, true);
    EXPECT_TRUE(FileExists(bounded, file));
    EXPECT_TRUE(FolderExists(bounded, folder.Path() + "\\"));
    EXPECT_EQ(GetLastPathPart(bounded, folder.Path() + "\\").folderFlag, 1);
    EXPECT_EQ(GetLastPathPart(bounded, "\\\\192.0.2.1\\share\\Photos\\").folderFlag, 0);
    EXPECT_EQ(GetLastPathPart(bounded, "Q:\\nothing\\").folderFlag, 0);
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

TEST_F(RealFiles, AReadOnlyTargetCanBeSavedOnceWritableAgain) {
    const auto file = folder.Path("menu.tkm");
    ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "old", file, true));
    ASSERT_TRUE(SetFileAttributesW(win::Widen(file).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteTextFile(fs, cp, prompts, "new", file, true));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_THAT(prompts.shown[0].text, HasSubstr("The previous content of \"" + file + "\" is unchanged."));
    ASSERT_TRUE(SetFileAttributesW(win::Widen(file).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "new", file, true));
    EXPECT_EQ(Bytes(file), "new");
}

// Another program holds the menu open without letting others write or delete it.
TEST_F(RealFiles, ALockedTargetKeepsItsContentAndALaterSaveSucceeds) {
    const auto file = folder.Path("menu.tkm");
    ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "the user's menu", file, true));
    HANDLE lock = CreateFileW(win::Widen(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(WriteTextFile(fs, cp, prompts, "new", file, true));
    CloseHandle(lock);

    EXPECT_EQ(Bytes(file), "the user's menu");
    EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_THAT(prompts.shown[0].text, StartsWith("Error on writing to file:"));
    EXPECT_THAT(prompts.shown[0].text, HasSubstr("The previous content of \"" + file + "\" is unchanged."));

    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "new", file, true));
    EXPECT_EQ(Bytes(file), "new");
}

TEST_F(RealFiles, AVanishedFolderWritesNothingUntilItIsBack) {
    const auto sub = folder.Path("Menus");
    const auto file = sub + "\\menu.tkm";
    ASSERT_TRUE(CreateDirectoryW(win::Widen(sub).c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "old", file, true));
    ASSERT_TRUE(DeleteFileW(win::Widen(file).c_str()));
    ASSERT_TRUE(RemoveDirectoryW(win::Widen(sub).c_str()));

    EXPECT_FALSE(WriteTextFile(fs, cp, prompts, "new", file, true));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_THAT(prompts.shown[0].text, StartsWith("Error on writing to file:"));
    EXPECT_THAT(prompts.shown[0].text, HasSubstr("Nothing was written."));
    EXPECT_FALSE(FolderExists(fs, sub));

    ASSERT_TRUE(CreateDirectoryW(win::Widen(sub).c_str(), nullptr));
    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "new", file, true));
    EXPECT_EQ(Bytes(file), "new");
}

// Deeper than MAX_PATH, with a name so long that the temporary name has to be shortened: any
// path that opens also saves.
TEST_F(RealFiles, APathBeyondMaxPathSavesAndOpens) {
    std::string deep = folder.Path();
    for (char part = 'a'; deep.size() < 300; ++part) {
        deep += "\\" + std::string(60, part);
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + win::Widen(deep)).c_str(), nullptr)) << deep;
    }
    const auto file = deep + "\\" + std::string(240, 'n') + ".tkm";
    ASSERT_GT(file.size(), 260u + 240u);

    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "first", file, true));
    EXPECT_TRUE(FileExists(fs, file));
    EXPECT_TRUE(FolderExists(fs, deep));
    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "Café second", file, true));  // the replace, not the move
    EXPECT_EQ(ReadTextFile(fs, cp, file), "Café second");
    EXPECT_THAT(prompts.shown, IsEmpty());

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((L"\\\\?\\" + win::Widen(deep) + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
        if (found.cFileName[0] != L'.') names.push_back(win::Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_THAT(names, ElementsAre(std::string(240, 'n') + ".tkm"));  // no temporary or backup file left
}

// A file of almost 2 GB (sparse, so it costs no disk) cannot be held by a 32-bit process: it is
// one that cannot be read, not an exception out of the reader.
TEST_F(RealFiles, AFileTooLargeForMemoryIsUnreadable) {
    const auto file = folder.Path("huge.tkm");
    {
        HANDLE h = CreateFileW(win::Widen(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Wine's files on the host are sparse anyway; NTFS would set aside all 2 GB unless told.
        DWORD none = 0;
        win::IgnoreFailure(DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &none, nullptr));
        LARGE_INTEGER size{};
        size.QuadPart = 0x7FFF0000;
        EXPECT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h));
        CloseHandle(h);
    }
    EXPECT_EQ(fs.ReadBytes(file), std::nullopt);
    EXPECT_EQ(TryReadTextFile(fs, cp, file), std::nullopt);
}

// A menu kept in another folder and opened through a link to it: the save goes into the file
// that the link names, the link stays a link, and that file is never moved away.
TEST_F(RealFiles, ASaveThroughASymbolicLinkWritesTheFileItNames) {
    const auto synced = folder.Path("Synced");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(synced).c_str(), nullptr));
    const auto real = synced + "\\menu.tkm";
    ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "the user's menu", real, true));
    const auto link = folder.Path("menu.tkm");
    if (!MakeSymbolicLink(link, "Synced/menu.tkm")) GTEST_SKIP() << "symbolic links cannot be made here";
    ASSERT_EQ(Bytes(link), "the user's menu");

    EXPECT_TRUE(WriteTextFile(fs, cp, prompts, "new", link, true));

    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_EQ(Bytes(real), "new");
    EXPECT_EQ(Bytes(link), "new");
    ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "later", real, true));
    EXPECT_EQ(Bytes(link), "later");  // still a link to that file, not a file of its own
    EXPECT_THAT(FolderContent(), ElementsAre("Synced", "menu.tkm"));
}

TEST_F(RealFiles, ATextTheCodePageCannotConvertWritesNothing) {
    const auto file = folder.Path("menu.tkm");
    ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "the user's menu", file, true));
    win::WindowsCodePage unusable(12345);  // no such code page: every conversion fails

    EXPECT_FALSE(WriteTextFile(fs, unusable, prompts, "new", file, true));
    EXPECT_FALSE(WriteTextFile(fs, unusable, prompts, "new", folder.Path("fresh.tkm"), true));

    EXPECT_EQ(Bytes(file), "the user's menu");
    EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, "Error on writing to file:The text could not be converted to the system code page. "
                                     "The previous content of \"" + file + "\" is unchanged.");
    EXPECT_EQ(prompts.shown[1].text,
              "Error on writing to file:The text could not be converted to the system code page. Nothing was written.");
}

namespace {

struct FaultySave : RealFiles {
    FaultyCalls calls;
    win::WindowsFileSystem faulty{calls};
    std::string file = folder.Path("menu.tkm");

    void SetUp() override { ASSERT_TRUE(WriteTextFile(fs, cp, prompts, "the user's menu", file, true)); }

    bool Save(const std::string& text) { return WriteTextFile(faulty, cp, prompts, text, file, true); }

    std::string Message() const { return prompts.shown.size() == 1 ? prompts.shown[0].text : "<not one message>"; }

    // The one file in the folder whose name ends so, or nothing.
    std::string Kept(const std::string& ending) {
        std::string match;
        for (const auto& name : FolderContent()) {
            if (name.size() > ending.size() && name.ends_with(ending)) match = folder.Path(name);
        }
        return match;
    }
};

}  // namespace

TEST_F(FaultySave, ATemporaryFileThatCannotBeCreatedLeavesTheFileAsItWas) {
    calls.createNew = [](const wchar_t*) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    };
    EXPECT_FALSE(Save("new"));
    EXPECT_EQ(Bytes(file), "the user's menu");
    EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
    EXPECT_EQ(Message(), "Error on writing to file:" + win::ErrorDescription(ERROR_ACCESS_DENIED) +
                             " The previous content of \"" + file + "\" is unchanged.");
}

TEST_F(FaultySave, ATemporaryNameThatIsTakenIsReplacedByAnother) {
    int refusals = 0;
    calls.createNew = [&](const wchar_t* path) {
        if (++refusals <= 3) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        return calls.FileCalls::CreateNew(path);
    };
    EXPECT_TRUE(Save("new"));
    EXPECT_EQ(Bytes(file), "new");
    EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
}

struct WriteFault {
    const char* name;
    std::function<void(FaultyCalls&)> arrange;
    DWORD code;
    friend void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }
};

class WriteFaults : public FaultySave, public ::testing::WithParamInterface<WriteFault> {};

// The disk fills half-way, or the data never reaches it: the part-written copy goes, the user's
// file stays, and a new file is not made at all.
TEST_P(WriteFaults, LeaveThePreviousFileWholeAndNoPartWrittenCopy) {
    GetParam().arrange(calls);
    const std::string text(3 << 20, 'x');
    EXPECT_FALSE(Save(text));
    EXPECT_EQ(Bytes(file), "the user's menu");
    EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
    EXPECT_EQ(Message(), "Error on writing to file:" + win::ErrorDescription(GetParam().code) +
                             " The previous content of \"" + file + "\" is unchanged.");

    prompts.shown.clear();
    EXPECT_FALSE(WriteTextFile(faulty, cp, prompts, text, folder.Path("fresh.tkm"), true));
    EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
    EXPECT_EQ(Message(), "Error on writing to file:" + win::ErrorDescription(GetParam().code) + " Nothing was written.");
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults, ::testing::Values(
    WriteFault{"DiskFullHalfWay",
               [](FaultyCalls& calls) {
                   calls.write = [&calls, writes = 0](HANDLE h, const void* data, DWORD size, DWORD* written) mutable {
                       if (++writes > 1) return Fail(ERROR_DISK_FULL);
                       return calls.FileCalls::Write(h, data, size / 2, written);
                   };
               },
               ERROR_DISK_FULL},
    WriteFault{"NothingWrittenAnyMore",
               [](FaultyCalls& calls) {
                   calls.write = [](HANDLE, const void*, DWORD, DWORD* written) {
                       *written = 0;
                       return TRUE;
                   };
               },
               ERROR_DISK_FULL},
    WriteFault{"FlushRefused", [](FaultyCalls& calls) { calls.flush = [](HANDLE) { return Fail(ERROR_WRITE_FAULT); }; },
               ERROR_WRITE_FAULT}),
    [](const auto& info) { return std::string(info.param.name); });

// What the replace leaves on disk when it stops, as the platform documents it for a call with a
// backup name (both files keep their names) and for one without (the target is gone), or when it
// stops after the first of its two renames (the previous file under the backup name).
enum class Left { BothAsTheyWere, TargetGone, TargetUnderBackupName };

struct ReplaceFault {
    const char* name;
    DWORD code;
    Left left;
    bool moveFails;           // finishing the move by hand fails as well
    const char* target;       // what the target holds afterwards, or "" when there is none
    bool newContentKept;      // the temporary file with the new content stays and is named
    bool previousContentKept; // the backup with the previous content stays and is named
    friend void PrintTo(const ReplaceFault& fault, std::ostream* out) { *out << fault.name; }
};

class ReplaceFaults : public FaultySave, public ::testing::WithParamInterface<ReplaceFault> {};

TEST_P(ReplaceFaults, NeverLoseTheMenuAndSayWhereItIs) {
    const auto& c = GetParam();
    calls.replace = [&](const wchar_t* target, const wchar_t*, const wchar_t* backup) {
        if (c.left == Left::TargetGone) DeleteFileW(target);
        if (c.left == Left::TargetUnderBackupName) MoveFileW(target, backup);
        return Fail(c.code);
    };
    if (c.moveFails) calls.move = [](const wchar_t*, const wchar_t*) { return Fail(ERROR_SHARING_VIOLATION); };

    const bool saved = Save("new");

    EXPECT_EQ(saved, std::string(c.target) == "new");
    EXPECT_EQ(Bytes(file), *c.target ? c.target : "<unreadable>");
    const auto temporary = Kept(".tmp");
    const auto backup = Kept(".bak");
    EXPECT_EQ(!temporary.empty(), c.newContentKept);
    EXPECT_EQ(!backup.empty(), c.previousContentKept);
    if (c.newContentKept) {
        EXPECT_EQ(Bytes(temporary), "new");
    }
    if (c.previousContentKept) {
        EXPECT_EQ(Bytes(backup), "the user's menu");
    }
    if (!c.newContentKept && !c.previousContentKept) {
        EXPECT_THAT(FolderContent(), ElementsAre("menu.tkm"));
    }

    if (saved) {
        EXPECT_THAT(prompts.shown, IsEmpty());
        return;
    }
    std::string expected = "Error on writing to file:" + win::ErrorDescription(c.code);
    if (*c.target) expected += " The previous content of \"" + file + "\" is unchanged.";
    if (c.newContentKept) expected += " The new content was kept in \"" + temporary + "\".";
    if (c.previousContentKept) expected += " The previous content is in \"" + backup + "\".";
    EXPECT_EQ(Message(), expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReplaceFaults, ::testing::Values(
    ReplaceFault{"Refused", ERROR_ACCESS_DENIED, Left::BothAsTheyWere, false, "the user's menu", false, false},
    ReplaceFault{"NotMovedBothKeepTheirNames", ERROR_UNABLE_TO_MOVE_REPLACEMENT, Left::BothAsTheyWere, false,
                 "the user's menu", false, false},
    ReplaceFault{"NotMovedTargetGoneMoveFinished", ERROR_UNABLE_TO_MOVE_REPLACEMENT, Left::TargetGone, false, "new",
                 false, false},
    ReplaceFault{"NotMovedTargetGoneMoveFails", ERROR_UNABLE_TO_MOVE_REPLACEMENT, Left::TargetGone, true, "", true,
                 false},
    ReplaceFault{"NotMovedOriginalInBackupMoveFinished", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
                 Left::TargetUnderBackupName, false, "new", false, false},
    ReplaceFault{"NotMovedOriginalInBackupMoveFails", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Left::TargetUnderBackupName,
                 true, "", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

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
