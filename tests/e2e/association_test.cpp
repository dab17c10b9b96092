// What the real TovrinKits.exe leaves on the system at every start: the association of menu
// files in the registry's classes, which the shell then uses to open a menu file in the running
// copy, and the visual-style manifest beside the executable.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "win/text.h"
#include "win32/registry_scratch.h"
#include "win32/scratch_folder.h"

namespace {

constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kChangeTimeoutMs = 10000;
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";
const std::string kClass = "TovrinKits.Project";
const std::string kMachineClasses = "SOFTWARE\\Classes\\";

struct TypedText {
    DWORD type = REG_NONE;
    std::string text;
    bool operator==(const TypedText&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TypedText& value) {
    return out << (value.type == REG_EXPAND_SZ ? "REG_EXPAND_SZ " : value.type == REG_SZ ? "REG_SZ " : "other ")
               << '"' << value.text << '"';
}

// A key's default value with its type, the text up to its NUL; nothing when it is missing.
std::optional<TypedText> DefaultValue(HKEY root, const std::string& key) {
    const auto raw = ReadRawValue(root, key, "");
    if (!raw) return std::nullopt;
    std::wstring wide(reinterpret_cast<const wchar_t*>(raw->bytes.data()), raw->bytes.size() / sizeof(wchar_t));
    const bool terminated = !wide.empty() && wide.back() == L'\0';
    if (terminated) wide.pop_back();
    return TypedText{raw->type, win::Narrow(wide) + (terminated ? "" : "<no NUL>")};
}

std::string ProgramDirectory(const std::string& executable) {
    return executable.substr(0, executable.find_last_of('\\'));
}

// The full path of the executable that a process runs.
std::string ImageOf(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return ok ? win::Narrow(std::wstring(path, size)) : std::string();
}

// `start.exe`, the command that "wine start" runs: it opens a document through the shell.
std::wstring StartCommand() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    std::wstring start = std::wstring(folder) + L"\\start.exe";
    if (GetFileAttributesW(start.c_str()) != INVALID_FILE_ATTRIBUTES) return start;
    GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\command\\start.exe";
}

constexpr char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "     <assemblyIdentity version=\"1.0.0.0\" processorArchitecture=\"X86\" name=\"Brightfold.WindowsXP.Example\" "
    "type=\"win32\" />\r\n"
    "     <description>Windows XP Theme.</description>\r\n"
    "     <dependency>\r\n"
    "          <dependentAssembly>\r\n"
    "               <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
    "processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\" />\r\n"
    "          </dependentAssembly>\r\n"
    "     </dependency>\r\n"
    "</assembly>\r\n";

class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        Forget();
    }
    void TearDown() override {
        Close();
        Forget();
    }
    static void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RemoveFile(ProgramFolder() + "\\Untitled.tkm");
    }

    // Starts an executable (the program under test, or a copy of it) and waits for its window.
    void Start(const std::string& executable, const std::wstring& arguments = L"") {
        program_ = std::make_unique<Program>(Program::AtPath(win::Widen(executable), arguments));
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
    }
    void Close() {
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            EXPECT_TRUE(program_->WaitForExit(kExitTimeoutMs));
        }
        program_.reset();
        window_ = nullptr;
    }
    // A copy of the program under `name` in a folder of its own.
    std::string CopyProgram(const std::string& folder, const std::string& name) {
        const std::string path = scratch_.Path(folder);
        CreateDirectoryW(win::Widen(path).c_str(), nullptr);
        const std::string copy = path + "\\" + name;
        EXPECT_TRUE(CopyFileW(ProgramPath().c_str(), win::Widen(copy).c_str(), FALSE));
        return copy;
    }
    // The nine entries as they stand: extension, class, verb and command under both class roots,
    // and the icon.
    static std::vector<std::optional<TypedText>> Entries() {
        std::vector<std::optional<TypedText>> entries;
        for (const std::string& key : {std::string(".TKM"), kClass, kClass + "\\shell\\open",
                                       kClass + "\\shell\\open\\command"}) {
            entries.push_back(DefaultValue(HKEY_CLASSES_ROOT, key));
            entries.push_back(DefaultValue(HKEY_LOCAL_MACHINE, kMachineClasses + key));
        }
        entries.push_back(DefaultValue(HKEY_CLASSES_ROOT, kClass + "\\DefaultIcon"));
        return entries;
    }
    static std::vector<std::optional<TypedText>> Expected(const std::string& executable, DWORD commandType) {
        const TypedText extension{REG_SZ, kClass}, description{REG_SZ, "TovrinKits Menu File"},
            verb{REG_SZ, "&Open"}, command{commandType, "\"" + executable + "\" /f\"%1\""},
            icon{REG_SZ, ProgramDirectory(executable) + "\\Icons\\tk05.ico"};
        return {extension, extension, description, description, verb, verb, command, command, icon};
    }

    ScratchFolder scratch_;
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(AssociationTest, EveryStartWritesTheNineEntriesWithTheirExactData) {
    // Whatever was there before is written over.
    WriteRawValue(HKEY_CLASSES_ROOT, ".TKM", "", REG_SZ, WideBytes("Other.Class"));
    WriteRawValue(HKEY_CLASSES_ROOT, kClass + "\\shell\\open\\command", "", REG_EXPAND_SZ, WideBytes("%other% x"));
    const std::string executable = ProgramFolder() + "\\TovrinKits.exe";
    Start(executable);
    // Registered once the window has been drawn.
    EXPECT_TRUE(PumpUntil([&] { return Entries() == Expected(executable, REG_SZ); }, kChangeTimeoutMs));
    EXPECT_EQ(Entries(), Expected(executable, REG_SZ));
}

// In a folder with "%" in its name the command becomes expandable. (Wine's shell cannot start
// a program from such a folder through any class command, expandable or not: it takes the "%"
// before the backslash for the start of a variable's name and drops it.)
TEST_F(AssociationTest, APercentInTheProgramFolderMakesTheCommandExpandable) {
    const std::string executable = CopyProgram("Tk 100%", "TovrinKits.exe");
    Start(executable);
    // Registered once the window has been drawn.
    EXPECT_TRUE(PumpUntil([&] { return Entries() == Expected(executable, REG_EXPAND_SZ); }, kChangeTimeoutMs));
    EXPECT_EQ(Entries(), Expected(executable, REG_EXPAND_SZ));
}

// Renamed and in a folder with blanks, the program registers itself under its present name, and
// the shell starts that executable with the file.
TEST_F(AssociationTest, ARenamedProgramInAFolderWithBlanksIsStartedForItsMenuFiles) {
    const std::string executable = CopyProgram("Tovrin Kits 2", "Launcher.exe");
    Start(executable);
    // Registered once the window has been drawn.
    EXPECT_TRUE(PumpUntil([&] { return Entries() == Expected(executable, REG_SZ); }, kChangeTimeoutMs));
    EXPECT_EQ(Entries(), Expected(executable, REG_SZ));
    Close();

    const std::string menu = scratch_.Path("Site.tkm");
    WriteFile(menu, "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"about:blank\" "
                    "FileType=\"2\">Site</Menu></menus>");
    Program start = Program::AtPath(StartCommand(), win::Widen(menu));
    ASSERT_TRUE(start.Started());
    HWND started = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto marked = MarkedWindows();
            started = marked.empty() ? nullptr : marked.front();
            return started != nullptr;
        },
        kStartTimeoutMs))
        << "the shell started nothing for the menu file";
    const DWORD process = ProcessOf(started);
    EXPECT_EQ(ImageOf(process), executable);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(started) == "Tovrin Kits 1.0 - Site.tkm"; }, kChangeTimeoutMs))
        << WindowText(started);
    // Ended through its window; the process is waited for by its id.
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    PostMessageW(started, WM_CLOSE, 0, 0);
    if (handle) {
        EXPECT_EQ(WaitForSingleObject(handle, kExitTimeoutMs), WAIT_OBJECT_0);
        CloseHandle(handle);
    }
    start.WaitForExit(kExitTimeoutMs);
}

// "wine start" of a menu file while the program runs: the copy that the shell starts with
// /f"path" hands it to the running copy, which opens it, and ends.
TEST_F(AssociationTest, StartingAMenuFileOpensItInTheRunningCopy) {
    const std::string first = scratch_.Path("First.tkm");
    const std::string second = scratch_.Path("Second.tkm");
    WriteFile(first, "<menus></menus>");
    WriteFile(second, "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"about:blank\" "
                      "FileType=\"2\">Site</Menu></menus>");
    Start(win::Narrow(ProgramPath()), L"/f\"" + win::Widen(first) + L"\"");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(window_) == "Tovrin Kits 1.0 - First.tkm"; }, kChangeTimeoutMs));

    Program start = Program::AtPath(StartCommand(), win::Widen(second));
    ASSERT_TRUE(start.Started());
    EXPECT_TRUE(PumpUntil([&] { return WindowText(window_) == "Tovrin Kits 1.0 - Second.tkm"; }, kChangeTimeoutMs))
        << WindowText(window_);
    EXPECT_TRUE(start.WaitForExit(kExitTimeoutMs));
    // The started copy handed over and ended: one running copy.
    EXPECT_TRUE(PumpUntil([] { return MarkedWindows().size() == 1; }, kChangeTimeoutMs));
}

TEST_F(AssociationTest, TheManifestIsWrittenBesideTheProgramReadOnlyHiddenAndSystem) {
    const std::string executable = CopyProgram("Fresh", "Launcher.exe");
    const std::string manifest = ProgramDirectory(executable) + "\\Launcher.exe.manifest";
    Start(executable);
    EXPECT_EQ(ReadFile(manifest), std::string(kManifest));
    EXPECT_EQ(GetFileAttributesW(win::Widen(manifest).c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE));
    Close();

    // Deleted, it is written again at the next start.
    SetFileAttributesW(win::Widen(manifest).c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(DeleteFileW(win::Widen(manifest).c_str()));
    Start(executable);
    EXPECT_EQ(ReadFile(manifest), std::string(kManifest));
}

TEST_F(AssociationTest, AnExistingManifestIsLeftAsItIs) {
    const std::string executable = CopyProgram("Kept", "TovrinKits.exe");
    const std::string manifest = ProgramDirectory(executable) + "\\TovrinKits.exe.manifest";
    // A manifest of the user's own, valid, with other words; found also hidden, as a system file,
    // and a plain one is not marked either.
    std::string own = kManifest;
    own.replace(own.find("Windows XP Theme."), 17, "Mine, keep it.");
    WriteFile(manifest, own);
    for (const DWORD marks : {DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
        ASSERT_TRUE(SetFileAttributesW(win::Widen(manifest).c_str(), marks));
        const DWORD before = GetFileAttributesW(win::Widen(manifest).c_str());
        Start(executable);
        Close();
        EXPECT_EQ(ReadFile(manifest), own);
        EXPECT_EQ(GetFileAttributesW(win::Widen(manifest).c_str()), before) << "not marked by the program";
        EXPECT_FALSE(before & FILE_ATTRIBUTE_READONLY);
    }
}
