// Saving a menu document on the real file system while each step of the save fails in turn, and
// the numbered backups on real files: the user's file is never harmed, the menu stays changed
// until a save works, the user is told, and a later save succeeds once the cause is gone.

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/document_views_adapter.h"
#include "editor/menu_views.h"
#include "model/menu_backups.h"
#include "model/menu_document.h"
#include "model/menu_file.h"
#include "model/menu_items.h"
#include "unit/fakes.h"
#include "win/errors.h"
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

// A hand-made file, as no save of the program would write it: its exact bytes must survive.
const std::string kHandMade =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<menus>\r\n"
    "  <Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\Caf\xE9\" FileType=\"1\">Caf\xE9</Menu>\r\n"
    "</menus>\r\n";

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(win::Widen(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(win::Narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The volume's own number for a file: the same after a rename, another one for a copy.
ULONGLONG FileIndex(const std::string& path) {
    HANDLE file = CreateFileW(win::Widen(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

struct RealDocument : ::testing::Test {
    ScratchFolder scratch;
    std::string folder = scratch.Path("Menus");
    std::string file = folder + "\\Work.tkm";
    std::string backups = file + ".backups";
    FaultyCalls calls;
    win::WindowsFileSystem fs{calls};
    win::WindowsCodePage cp;
    FakePrompts prompts;
    FakeSettingsStore settings;
    TreeModel tree;
    DocumentState state;
    MenuViews views{tree, std::make_shared<ImageList>(), state};
    MenuViewsDocument adapter{views, [](std::string_view) {}, [](bool) {}};
    MenuDocument document{fs, cp, prompts, settings, adapter, state};
    int added = 0;
    HANDLE heldLock = INVALID_HANDLE_VALUE;  // another program's handle on the file

    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(win::Widen(folder).c_str(), nullptr));
        Put(file, kHandMade);
        document.OpenMenuFile(file);
        ASSERT_TRUE(gMenuItems->MenuItem("M1"));
    }
    void TearDown() override { gMenuItems.reset(); }

    static void Put(const std::string& path, const std::string& bytes) {
        HANDLE h = CreateFileW(win::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    std::string Bytes(const std::string& path) { return fs.ReadBytes(path).value_or("<no file>"); }

    // A change as the item dialog makes one: an entry stored and shown.
    void Change() {
        auto entry = gMenuItems->NewMenu();
        entry->Menu_Key = "M" + std::to_string(entry->Menu_ID);
        entry->Parant_Menu = "M0";
        entry->Caption = "added " + std::to_string(++added);
        ASSERT_TRUE(gMenuItems->AddMenu(entry));
        views.AddMenu(entry);
        ASSERT_TRUE(state.IsDirty);
    }
    void Save() { document.SaveMenuFile(file, false); }
};

// One fault of a save on disk: how it is made, and how it goes away again.
struct SaveFault {
    const char* name;
    std::function<void(RealDocument&)> arrange;
    std::function<void(RealDocument&)> heal;
    // Where the previous file is after the failure, byte for byte: at its path, as the newest
    // backup (the message names it), or gone with its folder.
    enum Where { AtItsPath, InTheBackup, Gone } previous = AtItsPath;
    friend void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.name; }
};

class SaveFaults : public RealDocument, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaults, NeverHarmTheFileKeepTheMenuChangedTellAndSaveLater) {
    const SaveFault& fault = GetParam();
    Change();
    fault.arrange(*this);

    Save();

    const bool fileStays = fault.previous == SaveFault::AtItsPath;
    if (fileStays) EXPECT_EQ(Bytes(file), kHandMade);
    if (fault.previous == SaveFault::InTheBackup) {
        EXPECT_EQ(Bytes(BackupPath(file, 1)), kHandMade);
        EXPECT_THAT(prompts.shown.at(0).text, HasSubstr("The previous content is in \"" + BackupPath(file, 1) + "\"."));
    }
    EXPECT_TRUE(state.IsDirty) << "the menu stays changed";
    EXPECT_EQ(state.CurrentFile, file);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, "message");
    EXPECT_THAT(prompts.shown[0].text, StartsWith("Error on writing to file:"));
    const std::vector<std::string> left = Names(folder);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& n) { return n.ends_with(".tmp"); }) ||
                !fileStays)
        << "no temporary file is left while the file is whole";

    fault.heal(*this);
    prompts.shown.clear();
    Save();
    EXPECT_FALSE(state.IsDirty);
    EXPECT_THAT(prompts.shown, IsEmpty());
    MenuTextReport report;
    clsMenuItems saved;
    report = ParseMenuText(cp.Decode(Bytes(file)), saved);
    EXPECT_EQ(report.added, 2) << Bytes(file);
    EXPECT_TRUE(saved.MenuExists("M2"));
    if (fileStays) EXPECT_EQ(Bytes(BackupPath(file, 1)), kHandMade) << "the previous file is the newest backup";
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveFaults, ::testing::Values(
    SaveFault{"TemporaryFileRefused",  // what a folder that may not be written gives
              [](RealDocument& d) {
                  d.calls.createNew = [](const wchar_t*) {
                      SetLastError(ERROR_ACCESS_DENIED);
                      return INVALID_HANDLE_VALUE;
                  };
              },
              [](RealDocument& d) { d.calls.Heal(); }},
    SaveFault{"DiskFullAtTheStart",
              [](RealDocument& d) {
                  d.calls.createNew = [](const wchar_t*) {
                      SetLastError(ERROR_DISK_FULL);
                      return INVALID_HANDLE_VALUE;
                  };
              },
              [](RealDocument& d) { d.calls.Heal(); }},
    SaveFault{"DiskFullWhileWriting",
              [](RealDocument& d) { d.calls.write = [](HANDLE, const void*, DWORD, DWORD*) { return Fail(ERROR_DISK_FULL); }; },
              [](RealDocument& d) { d.calls.Heal(); }},
    SaveFault{"FlushRefused", [](RealDocument& d) { d.calls.flush = [](HANDLE) { return Fail(ERROR_WRITE_FAULT); }; },
              [](RealDocument& d) { d.calls.Heal(); }},
    SaveFault{"ReplaceRefused",
              [](RealDocument& d) {
                  d.calls.replace = [](const wchar_t*, const wchar_t*, const wchar_t*) { return Fail(ERROR_ACCESS_DENIED); };
              },
              [](RealDocument& d) { d.calls.Heal(); }},
    SaveFault{"ReplaceStopsHalfWayAndTheMoveFails",
              [](RealDocument& d) {
                  d.calls.replace = [](const wchar_t* target, const wchar_t*, const wchar_t* backup) {
                      MoveFileW(target, backup);
                      return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
                  };
                  d.calls.move = [](const wchar_t*, const wchar_t*) { return Fail(ERROR_SHARING_VIOLATION); };
              },
              [](RealDocument& d) { d.calls.Heal(); }, SaveFault::InTheBackup},
    SaveFault{"LockedByAnotherProgram",
              [](RealDocument& d) {
                  d.heldLock = CreateFileW(win::Widen(d.file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
                  ASSERT_NE(d.heldLock, INVALID_HANDLE_VALUE);
              },
              [](RealDocument& d) { CloseHandle(d.heldLock); }},
    SaveFault{"ReadOnlyFile",
              [](RealDocument& d) { ASSERT_TRUE(SetFileAttributesW(win::Widen(d.file).c_str(), FILE_ATTRIBUTE_READONLY)); },
              [](RealDocument& d) { ASSERT_TRUE(SetFileAttributesW(win::Widen(d.file).c_str(), FILE_ATTRIBUTE_NORMAL)); }},
    SaveFault{"FolderVanished",
              [](RealDocument& d) {
                  ASSERT_TRUE(DeleteFileW(win::Widen(d.file).c_str()));
                  ASSERT_TRUE(RemoveDirectoryW(win::Widen(d.folder).c_str()));
              },
              [](RealDocument& d) { ASSERT_TRUE(CreateDirectoryW(win::Widen(d.folder).c_str(), nullptr)); },
              SaveFault::Gone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// --- numbered backups on real files -------------------------------------------------------------

TEST_F(RealDocument, EverySaveKeepsThePreviousFileByRenamingItAndTheLastFiveRotate) {
    const ULONGLONG original = FileIndex(file);
    Change();
    Save();
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_THAT(Names(backups), ElementsAre("Work.1.tkm"));
    EXPECT_EQ(Bytes(BackupPath(file, 1)), kHandMade) << "the exact previous file";
    EXPECT_EQ(FileIndex(BackupPath(file, 1)), original) << "moved, not written again";

    std::vector<std::string> versions = {kHandMade, Bytes(file)};
    const int createsBefore = calls.creates;
    for (int i = 0; i < 6; ++i) {
        Change();
        Save();
        versions.push_back(Bytes(file));
    }
    EXPECT_EQ(calls.creates - createsBefore, 6) << "one file written per save";
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_THAT(Names(folder), ElementsAre("Work.tkm", "Work.tkm.backups"));
    EXPECT_THAT(Names(backups), ElementsAre("Work.1.tkm", "Work.2.tkm", "Work.3.tkm", "Work.4.tkm", "Work.5.tkm"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Bytes(BackupPath(file, n)), versions[versions.size() - 1 - n]) << n;

    document.OpenMenuFile(BackupPath(file, 5));  // an ordinary menu file
    EXPECT_EQ(gMenuItems->Count(), 3u);
}

TEST_F(RealDocument, ABackupThatCannotBeKeptDoesNotStopTheSave) {
    Put(backups, "a file where the folder would go");
    Change();
    Save();
    EXPECT_FALSE(state.IsDirty);
    EXPECT_NE(Bytes(file), kHandMade);
    EXPECT_EQ(Bytes(backups), "a file where the folder would go");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_THAT(prompts.shown[0].text, HasSubstr("The menu was saved, but its previous version could not be kept"));
    EXPECT_THAT(Names(folder), ElementsAre("Work.tkm", "Work.tkm.backups"));

    // The platform refuses the kept name itself (another volume, say): the save goes ahead.
    ASSERT_TRUE(DeleteFileW(win::Widen(backups).c_str()));
    calls.replace = [this](const wchar_t* target, const wchar_t* replacement, const wchar_t* backup) {
        if (std::wstring(backup).find(L".backups") != std::wstring::npos) return Fail(ERROR_NOT_SAME_DEVICE);
        return calls.FileCalls::Replace(target, replacement, backup);
    };
    const std::string before = Bytes(file);
    Change();
    Save();
    EXPECT_FALSE(state.IsDirty);
    EXPECT_NE(Bytes(file), before);
    EXPECT_THAT(Names(backups), IsEmpty());
    EXPECT_THAT(Names(folder), ElementsAre("Work.tkm", "Work.tkm.backups")) << "no temporary file is left";
}

// Another program replaced the file while the menu was open: the save goes over it, and what the
// other program wrote is the newest backup. A file deleted meanwhile is simply made again.
TEST_F(RealDocument, AFileReplacedOrDeletedWhileOpenIsKeptOrMadeAgain) {
    Put(file, "written by another program");
    Change();
    Save();
    EXPECT_FALSE(state.IsDirty);
    EXPECT_EQ(Bytes(BackupPath(file, 1)), "written by another program");

    ASSERT_TRUE(DeleteFileW(win::Widen(file).c_str()));
    Change();
    Save();
    EXPECT_FALSE(state.IsDirty);
    EXPECT_THAT(prompts.shown, IsEmpty());
    clsMenuItems saved;
    EXPECT_EQ(ParseMenuText(cp.Decode(Bytes(file)), saved).added, 3);
    EXPECT_THAT(Names(backups), ElementsAre("Work.1.tkm")) << "nothing to keep of a file that is gone";
}

// The program's own folder may not be written (installed where the user has no rights): the exit
// cannot save the untitled menu there; it says so, and the next start does not open an empty
// menu in place of the last one that exists.
TEST_F(RealDocument, AnUntitledMenuInAProgramFolderThatMayNotBeWrittenIsNotLost) {
    const std::string program = scratch.Path("Program");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(program).c_str(), nullptr));
    settings.WriteSetting("TovrinKits", "Files", "LastOpen", file);
    document.NewMenuDocument();
    Change();
    calls.createNew = [&](const wchar_t* path) {
        if (std::wstring(path).find(win::Widen(program)) != std::wstring::npos) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return calls.FileCalls::CreateNew(path);
    };
    prompts.shown.clear();
    document.SaveOnExit(program);
    EXPECT_TRUE(state.IsDirty);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_THAT(prompts.shown[0].text, HasSubstr(win::ErrorDescription(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(settings.ReadSetting("TovrinKits", "Files", "LastOpen", ""), file);
    EXPECT_THAT(Names(program), IsEmpty());
    EXPECT_EQ(Bytes(file), kHandMade);
}
