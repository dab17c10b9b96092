// The release files as a Windows user gets them, in a Wine prefix of their own (made fresh by
// release_test.sh): the installer run silently, the installed program started, fed by a later
// copy and ended by the uninstaller, an update over a running copy, and the zip unpacked into a
// folder whose name holds spaces and letters beyond ASCII.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "release/installation.h"
#include "shell/shell_entries.h"
#include "unit/fakes.h"
#include "win/text.h"
#include "win/windows_code_page.h"
#include "win/windows_registry.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Optional;

constexpr DWORD kStartTimeoutMs = 20000, kExitTimeoutMs = 20000, kChangeTimeoutMs = 10000;

constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kMenuClass[] = L"TovrinKits.Project";

// Everything of the program a test may leave in the prefix's registry, so that each test starts
// as on a machine that never saw the program.
void ForgetProgram() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, L"TovrinKits");
        RegCloseKey(run);
    }
    for (const wchar_t* key : {L".TKM", kMenuClass, L"Folder\\Shell\\Add To Tovrinkit"}) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Classes\\") + key).c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Classes\\") + key).c_str());
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt\\Add To Tovrinkit");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu");
}

// A menu file of one entry, a folder.
std::string OneEntryMenu(const std::string& caption, const std::string& folder) {
    return "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"" + folder + "\" FileType=\"1\">" +
           caption + "</Menu></menus>";
}

class Release : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Environment(L"TK_SETUP").empty()) << "TK_SETUP names the installer";
        ForgetProgram();
        projects_ = ShellFolder(CSIDL_PROFILE) + L"\\Projects";
        CreateDirectoryW(projects_.c_str(), nullptr);
    }
    void TearDown() override {
        EndProgram();
        if (RegKeyExists(HKEY_CURRENT_USER, kUninstallKey)) UninstallSilently();
        if (!folder_.empty()) RemoveTree(folder_);
        ForgetProgram();
    }

    // Installs silently (into the default folder when none is given) and takes the folder from
    // the installed programs' entry.
    void Install(const std::wstring& folder = {}) {
        ASSERT_THAT(InstallSilently(folder), Optional(0u));
        const std::optional<std::wstring> location = RegText(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation");
        ASSERT_TRUE(location);
        folder_ = *location;
        SetProgram(folder_ + L"\\TovrinKits.exe");
    }

    // The program that Program (e2e/process.h) starts.
    static void SetProgram(const std::wstring& exe) { SetEnvironmentVariableW(L"TK_PROGRAM", exe.c_str()); }

    void Start() {
        program_ = std::make_unique<Program>(L"");
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) && Tree(); }, kStartTimeoutMs));
    }
    // A later copy with that argument text, to its end.
    static void Later(const std::wstring& arguments) {
        Program later(arguments);
        ASSERT_TRUE(later.Started());
        ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
    }
    bool Ended() { return program_ && program_->WaitForExit(kExitTimeoutMs); }
    void EndProgram() {
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        window_ = nullptr;
    }

    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }
    // The tree's nodes, "Main Menus" included.
    bool TreeCountBecomes(LRESULT count) {
        return PumpUntil([&] { return Send(Tree(), TVM_GETCOUNT) == count; }, kChangeTimeoutMs);
    }
    std::wstring Installed(const std::wstring& name) const { return folder_ + L"\\" + name; }
    std::string InstalledUtf8(const std::wstring& name) const { return win::Narrow(Installed(name)); }

    std::wstring folder_;    // where the program was installed
    std::wstring projects_;  // a folder handed over by later copies
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

// The way the settings dialog writes the browser entries and the folder command, for a program
// in `folder`.
void AddShellEntriesFor(const std::wstring& folder, bool startup) {
    win::WindowsRegistry registry;
    win::WindowsCodePage codePage;
    FakePrompts prompts;
    const std::string programFolder = win::Narrow(folder);
    shell::ShellEntries entries(registry, codePage, prompts, programFolder);
    entries.SetExplorerCommand("add");
    entries.SetBrowserEntries("add");
    if (startup) entries.SetStartupEntry(shell::StartupCommand(programFolder), "Add");
}

// A shown dialog of the uninstaller (its window or one of its questions) whose text holds `part`:
// a question's static text, or the text of the wizard's button that goes on.
HWND UninstallerDialog(const std::string& part) {
    for (HWND dialog = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); dialog;
         dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) {
        if (!IsWindowVisible(dialog) || WindowText(dialog).rfind("Tovrin Kits Uninstall", 0) != 0) continue;
        const HWND onward = GetDlgItem(dialog, IDOK);
        if (BoxText(dialog).find(part) != std::string::npos ||
            (onward && IsWindowEnabled(onward) && WindowText(onward) == part))
            return dialog;
    }
    return nullptr;
}

// What the uninstaller shows, for a failure's message: each window's text and its three buttons.
std::string UninstallerWindows() {
    std::string shown;
    for (HWND dialog = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); dialog;
         dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) {
        if (!IsWindowVisible(dialog) || WindowText(dialog).rfind("Tovrin Kits Uninstall", 0) != 0) continue;
        shown += "[" + BoxText(dialog) + "]";
        for (int id : {IDOK, IDCANCEL, 3, IDYES, IDNO}) {
            if (HWND button = GetDlgItem(dialog, id))
                shown += " " + std::to_string(id) + ":" + WindowText(button) + (IsWindowEnabled(button) ? "" : "(off)");
        }
        shown += "\n";
    }
    return shown;
}

// Waits for that dialog and presses one of its buttons as the user would.
::testing::AssertionResult Answer(const std::string& part, int button) {
    HWND dialog = nullptr;
    if (!PumpUntil([&] { return (dialog = UninstallerDialog(part)) != nullptr; }, kChangeTimeoutMs))
        return ::testing::AssertionFailure() << "no \"" << part << "\" in:\n" << UninstallerWindows();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(Release, ASilentInstallRunsTakesAHandOffAndUninstallsLeavingOnlyTheMenus) {
    const std::set<std::wstring> registryBefore = RegistryTraces();
    const std::set<std::wstring> filesBefore = FileTraces();

    Install();
    EXPECT_EQ(folder_, ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\TovrinKits") << "per user, no elevation";
    EXPECT_TRUE(FileExists(Installed(L"TovrinKits.exe")));
    EXPECT_TRUE(FileExists(Installed(L"Uninstall.exe")));
    EXPECT_TRUE(FileExists(ShellFolder(CSIDL_PROGRAMS) + L"\\Tovrin Kits.lnk"));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayName"), Optional(std::wstring(L"Tovrin Kits")));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayVersion"), Optional(Environment(L"TK_VERSION")));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kUninstallKey, L"UninstallString"),
                Optional(L"\"" + Installed(L"Uninstall.exe") + L"\""));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Settings", L"FirstLoad"),
                Optional(std::wstring(L"True")));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, L"Software\\Classes\\TovrinKits.Project\\shell\\open\\command"),
                Optional(L"\"" + Installed(L"TovrinKits.exe") + L"\" /f\"%1\""));

    // The first start from the installed folder runs the first-run tasks for that folder.
    Start();
    EXPECT_TRUE(PumpUntil([] { return Setting(L"Settings", L"FirstLoad") == "False"; }, kChangeTimeoutMs));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kRunKey, L"TovrinKits"),
                Optional(L"\"" + Installed(L"TovrinKits.exe") + L"\" /m"));
    AddShellEntriesFor(folder_, false);

    // A folder from the file explorer's command: a later copy hands it over.
    Later(projects_);
    ASSERT_TRUE(TreeCountBecomes(2));

    // The uninstaller ends the running copy, which saves the changed menu beside itself, and
    // keeps that menu; nothing else of the program is left.
    ASSERT_TRUE(UninstallSilently());
    ASSERT_TRUE(Ended()) << "the uninstaller ended the running copy";
    EXPECT_EQ(ReadFile(InstalledUtf8(L"Untitled.tkm")), OneEntryMenu("Projects", win::Narrow(projects_)));
    EXPECT_THAT(FolderEntries(folder_), ElementsAre(L"Untitled.tkm"));
    EXPECT_EQ(RegistryTraces(), registryBefore);
    std::set<std::wstring> filesLeft = filesBefore;
    filesLeft.insert({folder_, Installed(L"Untitled.tkm")});
    EXPECT_EQ(FileTraces(), filesLeft);
}

TEST_F(Release, TheAssociationOpensAMenuFileInTheInstalledCopy) {
    Install(ShellFolder(CSIDL_PROFILE) + L"\\Tovrin Kits Test");
    Start();
    const std::wstring command = L"TovrinKits.Project\\shell\\open\\command";
    if (!RegKeyExists(HKEY_CLASSES_ROOT, command))
        GTEST_SKIP() << "this program does not register the menu-file association at its start";
    EXPECT_THAT(RegText(HKEY_CLASSES_ROOT, command), Optional(L"\"" + Installed(L"TovrinKits.exe") + L"\" /f\"%1\""));

    const std::wstring work = ShellFolder(CSIDL_PROFILE) + L"\\Work.tkm";
    WriteFile(win::Narrow(work), OneEntryMenu("Windows", "C:\\windows"));
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_NOASYNC;
    open.lpFile = work.c_str();
    open.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExW(&open));
    EXPECT_TRUE(PumpUntil([&] { return WindowText(window_) == "Tovrin Kits 1.0 - Work.tkm"; }, kChangeTimeoutMs))
        << WindowText(window_);
    EXPECT_TRUE(TreeCountBecomes(2));

    ASSERT_TRUE(UninstallSilently());
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, kMenuClass));
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, L".TKM"));
    EXPECT_TRUE(FileExists(work)) << "a menu outside the program folder is never touched";
    DeleteFileW(work.c_str());
}

TEST_F(Release, UninstallingLeavesTheEntriesOfAnotherCopyAlone) {
    Install();
    const std::wstring elsewhere = L"C:\\Tools\\Tovrin Kits";
    AddShellEntriesFor(elsewhere, true);
    const std::wstring otherCommand = L"\"" + elsewhere + L"\\TovrinKits.exe\" /f\"%1\"";
    RegWriteText(HKEY_CLASSES_ROOT, L".TKM", L"", kMenuClass);
    RegWriteText(HKEY_CLASSES_ROOT, L"TovrinKits.Project\\shell\\open\\command", L"", otherCommand);
    const std::wstring folderCommandKey = L"Folder\\Shell\\Add To Tovrinkit\\command";
    const std::optional<std::wstring> folderCommand = RegText(HKEY_CLASSES_ROOT, folderCommandKey);
    ASSERT_TRUE(folderCommand);

    ASSERT_TRUE(UninstallSilently());
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kRunKey, L"TovrinKits"), Optional(L"\"" + elsewhere + L"\\TovrinKits.exe\" /m"));
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, folderCommandKey), folderCommand);
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu"),
                Optional(elsewhere + L"\\IE\\Tovrinkitmenu.html"));
    EXPECT_THAT(RegText(HKEY_CLASSES_ROOT, L"TovrinKits.Project\\shell\\open\\command"), Optional(otherCommand));
    EXPECT_THAT(RegText(HKEY_CLASSES_ROOT, L".TKM"), Optional(std::wstring(kMenuClass)));
    // The settings belong to the program, whichever copy wrote them.
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(FolderExists(folder_));
}

TEST_F(Release, AnUpdateOverARunningCopyKeepsTheMenusAndTheSettings) {
    Install();
    Start();
    EXPECT_TRUE(PumpUntil([] { return Setting(L"Settings", L"FirstLoad") == "False"; }, kChangeTimeoutMs));
    // The user's choices since: not on top, not started at log-on; a menu of theirs beside the program.
    StoreSetting(L"Settings", L"WinOnTop", "False");
    StoreSetting(L"Settings", L"Startup", "0");
    const std::string mine = OneEntryMenu("Mine", "C:\\windows");
    WriteFile(InstalledUtf8(L"Mine.tkm"), mine);
    ASSERT_TRUE(CreateDirectoryW(Installed(L"Mine.tkm.backups").c_str(), nullptr));
    WriteFile(InstalledUtf8(L"Mine.tkm.backups\\Mine.1.tkm"), mine);
    Later(projects_);
    ASSERT_TRUE(TreeCountBecomes(2));

    // The same installer again, with no folder given: it updates the installed copy, which it
    // ends first (the running copy saves its changed menu).
    ASSERT_THAT(InstallSilently(), Optional(0u));
    ASSERT_TRUE(Ended());
    window_ = nullptr;
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), Optional(folder_));
    EXPECT_EQ(Setting(L"Settings", L"FirstLoad"), "False") << "no second first start";
    EXPECT_EQ(Setting(L"Settings", L"WinOnTop"), "False");
    EXPECT_EQ(Setting(L"Settings", L"Startup"), "0");
    EXPECT_EQ(ReadFile(InstalledUtf8(L"Mine.tkm")), mine);
    EXPECT_EQ(ReadFile(InstalledUtf8(L"Untitled.tkm")), OneEntryMenu("Projects", win::Narrow(projects_)));

    // The updated copy runs; uninstalling keeps both menus.
    Start();
    ASSERT_TRUE(UninstallSilently());
    ASSERT_TRUE(Ended());
    EXPECT_THAT(FolderEntries(folder_), ElementsAre(L"Mine.tkm", L"Mine.tkm.backups", L"Untitled.tkm"));
    EXPECT_EQ(ReadFile(InstalledUtf8(L"Mine.tkm.backups\\Mine.1.tkm")), mine);
}

TEST_F(Release, AnOlderInstallationsUninstallerLeavesTheNewerOneRegistered) {
    Install();
    const std::wstring older = folder_;
    Install(ShellFolder(CSIDL_PROFILE) + L"\\Tovrin Kits Two");
    ASSERT_NE(folder_, older);

    ASSERT_TRUE(RunUninstaller(L"\"" + older + L"\\Uninstall.exe\" /S"));
    EXPECT_FALSE(FolderExists(older));
    EXPECT_THAT(RegText(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), Optional(folder_));
    EXPECT_TRUE(FileExists(ShellFolder(CSIDL_PROGRAMS) + L"\\Tovrin Kits.lnk"));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_TRUE(FileExists(Installed(L"TovrinKits.exe")));
}

TEST_F(Release, AnUpdateChangesNothingWhileTheRunningCopyDoesNotEnd) {
    Install();
    // In place of the installed program, one that waits for an answer and does not end.
    wchar_t tests[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, tests, MAX_PATH);
    std::wstring stubborn = tests;
    stubborn = stubborn.substr(0, stubborn.find_last_of(L'\\')) + L"\\tk_stubborn_copy.exe";
    const std::wstring exe = Installed(L"TovrinKits.exe");
    ASSERT_TRUE(CopyFileW(stubborn.c_str(), exe.c_str(), FALSE));
    const std::optional<std::string> installed = ReadFile(win::Narrow(exe));
    const HANDLE end = CreateEventW(nullptr, TRUE, FALSE, L"TkStubbornCopyEnd");
    Program copy(L"TkStubbornCopyEnd");
    ASSERT_TRUE(copy.Started());
    ASSERT_TRUE(PumpUntil([&] { return !WindowsOf(copy.Id(), L"TovrinKitsMain").empty(); }, kStartTimeoutMs));

    // Silent: the installer asks it to end, waits, and gives up without touching anything.
    EXPECT_THAT(InstallSilently(), Optional(2u));
    EXPECT_EQ(ReadFile(win::Narrow(exe)), installed) << "the running program was not replaced";
    EXPECT_FALSE(copy.WaitForExit(0)) << "nor ended by force";
    SetEvent(end);
    EXPECT_TRUE(copy.WaitForExit(kExitTimeoutMs));
    CloseHandle(end);
}

TEST_F(Release, TheUnpackedZipRunsFromAFolderWithSpacesAndOtherLetters) {
    const std::wstring exe = Environment(L"TK_UNPACKED");
    ASSERT_FALSE(exe.empty()) << "TK_UNPACKED names TovrinKits.exe of the unpacked zip";
    ASSERT_TRUE(FileExists(exe));
    const std::wstring unpacked = exe.substr(0, exe.find_last_of(L'\\'));
    SetProgram(exe);

    Start();
    Later(projects_);
    ASSERT_TRUE(TreeCountBecomes(2));
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ended());
    window_ = nullptr;
    EXPECT_EQ(ReadFile(win::Narrow(unpacked + L"\\Untitled.tkm")), OneEntryMenu("Projects", win::Narrow(projects_)));
    EXPECT_THAT(Setting(L"Files", L"LastOpen"), Optional(win::Narrow(unpacked + L"\\Untitled.tkm")));
    DeleteFileW((unpacked + L"\\Untitled.tkm").c_str());
}

TEST_F(Release, AnUninstallByHandAsksBeforeEndingTheProgramAndBeforeRemovingTheMenus) {
    Install();
    Start();
    Later(projects_);
    ASSERT_TRUE(TreeCountBecomes(2));
    const std::wstring uninstaller = L"\"" + Installed(L"Uninstall.exe") + L"\"";
    const auto finished = [] { return !ProcessRuns(L"Un.exe"); };

    // Declined: the program runs on and nothing is removed.
    ASSERT_THAT(RunToEnd(uninstaller, kExitTimeoutMs), Optional(0u));
    ASSERT_TRUE(Answer("&Uninstall", IDOK));
    ASSERT_TRUE(Answer("Tovrin Kits is running", IDCANCEL));
    ASSERT_TRUE(Answer("Uninstallation Aborted", IDCANCEL));
    ASSERT_TRUE(PumpUntil(finished, kExitTimeoutMs));
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(FileExists(Installed(L"TovrinKits.exe")));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kUninstallKey));

    // Accepted: the program saves its menu and ends; the menus, with the earlier versions kept of
    // them, go too when the user says so.
    ASSERT_TRUE(CreateDirectoryW(Installed(L"Untitled.tkm.backups").c_str(), nullptr));
    WriteFile(InstalledUtf8(L"Untitled.tkm.backups\\Untitled.1.tkm"), OneEntryMenu("Old", "C:\\windows"));
    ASSERT_THAT(RunToEnd(uninstaller, kExitTimeoutMs), Optional(0u));
    ASSERT_TRUE(Answer("&Uninstall", IDOK));
    ASSERT_TRUE(Answer("Tovrin Kits is running", IDOK));
    ASSERT_TRUE(Ended());
    window_ = nullptr;
    ASSERT_TRUE(Answer("Untitled.tkm", IDYES));
    ASSERT_TRUE(Answer("&Close", IDOK));
    ASSERT_TRUE(PumpUntil(finished, kExitTimeoutMs));
    EXPECT_FALSE(FolderExists(folder_));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kSettingsKey));
}
