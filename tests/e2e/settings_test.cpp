// The settings dialog of the real TovrinKits.exe, driven through its window, and what its entries
// then do: the registry holds the start-up value, the explorer folder command and the browser
// entries; the folder command, run by the shell on a folder, adds the folder to the running
// copy; the browser scripts start the program with any title or address intact.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/settings_dialog_resources.h"
#include "e2e/outside.h"
#include "e2e/process.h"
#include "editor/main_window_resources.h"
#include "model/code_page.h"
#include "model/menu_file.h"
#include "model/menu_items.h"
#include "win/text.h"
#include "win32/registry_scratch.h"
#include "win32/scratch_folder.h"

using ::testing::ElementsAre;

namespace {

constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kChangeTimeoutMs = 10000;
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kExplorer = "Folder\\Shell\\Add To Tovrinkit";
const std::string kAddTo = "Software\\Microsoft\\Internet Explorer\\MenuExt\\Add To Tovrinkit";
const std::string kMenu = "Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu";

// A string value as text; nothing when it is missing.
std::optional<std::string> StringValue(HKEY root, const std::string& key, const std::string& name) {
    const auto raw = ReadRawValue(root, key, name);
    if (!raw || (raw->type != REG_SZ && raw->type != REG_EXPAND_SZ)) return std::nullopt;
    std::wstring wide(reinterpret_cast<const wchar_t*>(raw->bytes.data()), raw->bytes.size() / sizeof(wchar_t));
    if (const auto end = wide.find(L'\0'); end != std::wstring::npos) wide.resize(end);
    return win::Narrow(wide);
}

std::optional<DWORD> DwordValue(HKEY root, const std::string& key, const std::string& name) {
    const auto raw = ReadRawValue(root, key, name);
    if (!raw || raw->type != REG_DWORD || raw->bytes.size() != sizeof(DWORD)) return std::nullopt;
    return *reinterpret_cast<const DWORD*>(raw->bytes.data());
}

void RemoveShellEntries() {
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Widen(kRun).c_str(), 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, L"TovrinKits");
        RegCloseKey(run);
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, win::Widen(kExplorer).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, win::Widen(kAddTo).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, win::Widen(kMenu).c_str());
}

// A JScript string literal holding `text` (UTF-8) with every character but letters and digits
// escaped, so that the literal itself is plain ASCII.
std::string ScriptString(const std::string& text) {
    std::string literal = "\"";
    for (wchar_t c : win::Widen(text)) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) {
            literal += static_cast<char>(c);
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            literal += escaped;
        }
    }
    return literal + "\"";
}

// The script of one of the program's browser pages.
std::string PageScript(const std::string& page) {
    const auto html = ReadFile(ProgramFolder() + "\\IE\\" + page);
    if (!html) return {};
    const std::string open = "<script type=\"text/javascript\">";
    const auto start = html->find(open);
    const auto end = html->find("</script>");
    if (start == std::string::npos || end == std::string::npos) return {};
    return html->substr(start + open.size(), end - start - open.size());
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        Forget();
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            if (HWND dialog = SettingsDialog()) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        Forget();
    }

    // A first start: no settings, no untitled menu beside the program, no shell entries.
    static void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RemoveFile(Untitled());
        RemoveShellEntries();
    }
    static std::string Untitled() { return ProgramFolder() + "\\Untitled.tkm"; }

    void Start() {
        program_ = std::make_unique<Program>(L"");
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return Tree() != nullptr; }, kStartTimeoutMs));
    }
    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }
    // Every node of the tree, the root included.
    LRESULT Count() const { return Send(Tree(), TVM_GETCOUNT); }

    HWND SettingsDialog() const {
        for (HWND dialog : WindowsOf(program_->Id(), L"#32770", L"Settings")) {
            if (IsWindowVisible(dialog)) return dialog;
        }
        return nullptr;
    }
    // Options > Settings, as the menu bar gives it.
    HWND OpenSettings() {
        PostMessageW(window_, WM_COMMAND, IDM_SETTINGS, 0);
        HWND dialog = nullptr;
        PumpUntil([&] { return (dialog = SettingsDialog()) != nullptr; }, kChangeTimeoutMs);
        return dialog;
    }
    static std::vector<bool> Boxes(HWND dialog) {
        std::vector<bool> ticked;
        for (int box : {IDC_CHK_STARTUP, IDC_CHK_IE, IDC_CHK_FE})
            ticked.push_back(Send(GetDlgItem(dialog, box), BM_GETCHECK) == BST_CHECKED);
        return ticked;
    }
    // Ticks or clears the boxes as a user would, then chooses OK and waits for the dialog to go.
    void SetBoxesAndOk(HWND dialog, const std::vector<bool>& wanted) {
        const std::vector<bool> now = Boxes(dialog);
        const int boxes[] = {IDC_CHK_STARTUP, IDC_CHK_IE, IDC_CHK_FE};
        for (std::size_t i = 0; i < 3; ++i) {
            if (now[i] != wanted[i]) Send(GetDlgItem(dialog, boxes[i]), BM_CLICK);
        }
        ASSERT_EQ(Boxes(dialog), wanted);
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, kChangeTimeoutMs));
    }
    // The entries of the saved untitled menu, once the program has ended.
    std::vector<MenuItemPtr> SavedEntries() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(program_->WaitForExit(kExitTimeoutMs));
        window_ = nullptr;
        clsMenuItems items;
        const auto bytes = ReadFile(Untitled());
        if (!bytes) return {};
        EXPECT_TRUE(ParseMenuText(Windows1252().Decode(*bytes), items).wellFormed);
        std::vector<MenuItemPtr> entries;
        for (const std::string& key : items.Ids()) entries.push_back(items.MenuItem(key));
        return entries;
    }
    // Runs one of the browser pages' scripts as the browser would for `page` (a JScript object
    // literal standing for the page's window), with the real registry and shell; answers the
    // exit code (3: the script alerted).
    DWORD RunPageScript(const std::string& pageFile, const std::string& page) {
        ScratchFolder scratch;
        const std::string script = scratch.Path("page.js");
        WriteFile(script, "var alerts = [];\r\nvar external = { menuArguments: " + page + " };\r\n" +
                              PageScript(pageFile) + "\r\nWScript.Quit(alerts.length ? 3 : 0);\r\n");
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        Program cscript = Program::AtPath(std::wstring(system) + L"\\cscript.exe",
                                          L"//nologo \"" + win::Widen(script) + L"\"");
        EXPECT_TRUE(cscript.Started());
        EXPECT_TRUE(cscript.WaitForExit(kStartTimeoutMs));
        return cscript.ExitCode();
    }

    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(SettingsTest, OkStoresTheBoxesAndWritesAndRemovesAllThreeKindsOfEntries) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Boxes(dialog), ElementsAre(true, false, false)) << "a new user is offered the start at log-on";
    SetBoxesAndOk(dialog, {true, true, true});

    const std::string folder = ProgramFolder();
    EXPECT_EQ(Setting(L"Settings", L"Startup"), "1");
    EXPECT_EQ(Setting(L"Settings", L"ShowinIE"), "1");
    EXPECT_EQ(Setting(L"Settings", L"ShowinFE"), "1");
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kRun, "TovrinKits"), "\"" + folder + "\\TovrinKits.exe\" /m");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, kExplorer + "\\command", ""), "\"" + folder + "\\TovrinKits.exe\" %1");
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kAddTo, ""), folder + "\\IE\\TovrinAddTo.html");
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kMenu, ""), folder + "\\IE\\Tovrinkitmenu.html");
    EXPECT_EQ(DwordValue(HKEY_CURRENT_USER, kAddTo, "Contexts"), 3u);
    EXPECT_EQ(DwordValue(HKEY_CURRENT_USER, kMenu, "Contexts"), 3u);

    // Deleted by hand: the next OK, without a change, writes them again.
    RemoveShellEntries();
    dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Boxes(dialog), ElementsAre(true, true, true));
    SetBoxesAndOk(dialog, {true, true, true});
    EXPECT_TRUE(StringValue(HKEY_CURRENT_USER, kRun, "TovrinKits"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kExplorer + "\\command"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kMenu));

    // All off: every entry goes, and the next opening in the same run shows the boxes clear.
    dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    SetBoxesAndOk(dialog, {false, false, false});
    EXPECT_EQ(Setting(L"Settings", L"Startup"), "0");
    EXPECT_FALSE(StringValue(HKEY_CURRENT_USER, kRun, "TovrinKits"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kExplorer));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Folder\\Shell"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kAddTo));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMenu));
    dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Boxes(dialog), ElementsAre(false, false, false));

    // Cancel after changing every box: nothing stored, nothing written.
    for (int box : {IDC_CHK_STARTUP, IDC_CHK_IE, IDC_CHK_FE}) Send(GetDlgItem(dialog, box), BM_CLICK);
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, kChangeTimeoutMs));
    EXPECT_EQ(Setting(L"Settings", L"ShowinIE"), "0");
    EXPECT_FALSE(StringValue(HKEY_CURRENT_USER, kRun, "TovrinKits"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kExplorer));
}

// The switches stored by hand are read with the next command line, here a later copy's.
TEST_F(SettingsTest, TheDialogShowsTheSwitchesReadWithTheLastCommandLine) {
    Start();
    // The window shows once the start's own command line has been carried out, switches read.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
    StoreSetting(L"Settings", L"Startup", "0");
    StoreSetting(L"Settings", L"ShowinIE", "True");
    StoreSetting(L"Settings", L"ShowinFE", "something");
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Boxes(dialog), ElementsAre(true, false, false)) << "read at start, before they were stored";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, kChangeTimeoutMs));

    Program later(L"/m");
    ASSERT_TRUE(later.Started());
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kChangeTimeoutMs));
    dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Boxes(dialog), ElementsAre(false, true, false));
}

TEST_F(SettingsTest, TheExplorerFolderCommandAddsTheFolderToTheRunningCopy) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    SetBoxesAndOk(dialog, {false, false, true});

    ScratchFolder scratch;
    const std::string folder = scratch.Path("Projects & Plans 100%");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(folder).c_str(), nullptr));
    const LRESULT before = Count();
    const std::wstring verb = L"Add To Tovrinkit";
    const std::wstring file = win::Widen(folder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
    if (info.hProcess) {
        // The copy the shell started hands the folder over and ends.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, kExitTimeoutMs), WAIT_OBJECT_0);
        CloseHandle(info.hProcess);
    }
    ASSERT_TRUE(PumpUntil([&] { return Count() == before + 1; }, kChangeTimeoutMs));
    EXPECT_TRUE(IsWindowVisible(window_)) << "the \"show\" command ran";

    const auto entries = SavedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->Caption, "Projects & Plans 100%");
    EXPECT_EQ(entries[0]->FilePath, folder);
    EXPECT_EQ(entries[0]->FileType, 1);
}

// What a page can hold in its title and address reaches the entry whole: nothing in it is read
// as part of a command. Only a caret in the title changes, to the circumflex U+02C6, since the
// first caret separates caption from address.
TEST_F(SettingsTest, TheBrowserScriptAddsThePageWithAnyTitleAndAddressIntact) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    SetBoxesAndOk(dialog, {false, true, false});

    const std::string title = "Say \"hi\" & 'bye' ^ 100% %PATH% <b>|</b> \\ \" & calc.exe\tend";
    const std::string address = "https://example.com/a b?x=\"1\"&y=%PATH%&z=^2|more";
    const std::string page = "{ document: { title: " + ScriptString(title) + ", URL: " + ScriptString(address) +
                             " }, location: { href: " + ScriptString(address) +
                             " }, event: null, alert: function (m) { alerts.push(m); WScript.Echo(m); } }";
    const LRESULT before = Count();
    EXPECT_EQ(RunPageScript("TovrinAddTo.html", page), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Count() == before + 1; }, kChangeTimeoutMs));

    // An image on a page: its address, named by its file as the user reads it.
    const std::string image = "https://example.com/pictures/sun%20set.png?size=2&x=\"";
    const std::string onImage = "{ document: { title: \"Page\", URL: \"https://example.com/\" }, location: { href: "
                                "\"https://example.com/\" }, event: { srcElement: { tagName: \"img\", src: " +
                                ScriptString(image) + ", alt: \"\" } }, alert: function (m) { alerts.push(m); } }";
    EXPECT_EQ(RunPageScript("TovrinAddTo.html", onImage), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Count() == before + 2; }, kChangeTimeoutMs));

    const auto entries = SavedEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->Caption, "Say \"hi\" & 'bye' \xCB\x86 100% %PATH% <b>|</b> \\ \" & calc.exe end");
    EXPECT_EQ(entries[0]->FilePath, address);
    EXPECT_EQ(entries[0]->FileType, 2);
    EXPECT_EQ(entries[1]->Caption, "sun set.png");
    EXPECT_EQ(entries[1]->FilePath, image);
}

// A running copy is handed the text in the code page's bytes: a character the code page lacks
// becomes "?", never a look-alike of its own (the full-width circumflex is no "^" that would move
// the cut between caption and address, and the page's title cannot begin the address).
TEST_F(SettingsTest, TheBrowserScriptHandsNoLookAlikeCaretOver) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    SetBoxesAndOk(dialog, {false, true, false});

    const std::string title = "Bank \xEF\xBC\xBE\\\\host\\share\\setup.exe";
    const std::string address = "https://example.com/login";
    const std::string page = "{ document: { title: " + ScriptString(title) + ", URL: " + ScriptString(address) +
                             " }, location: { href: " + ScriptString(address) +
                             " }, event: null, alert: function (m) { alerts.push(m); } }";
    const LRESULT before = Count();
    EXPECT_EQ(RunPageScript("TovrinAddTo.html", page), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Count() == before + 1; }, kChangeTimeoutMs));

    const auto entries = SavedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->Caption, "Bank ?\\\\host\\share\\setup.exe");
    EXPECT_EQ(entries[0]->FilePath, address);
}

TEST_F(SettingsTest, TheBrowserMenuScriptPopsTheLauncherMenuUp) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    SetBoxesAndOk(dialog, {false, true, false});
    const std::string page = "{ document: { title: \"x\", URL: \"about:blank\" }, location: { href: \"about:blank\" "
                             "}, event: null, alert: function (m) { alerts.push(m); } }";
    EXPECT_EQ(RunPageScript("Tovrinkitmenu.html", page), 0u);
    HWND menu = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (HWND shown : WindowsOf(program_->Id(), L"#32768")) {
                if (IsWindowVisible(shown)) menu = shown;
            }
            return menu != nullptr;
        },
        kChangeTimeoutMs));
    if (menu) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Without the browser entries the scripts cannot find the program: they say so in the page and
// start nothing.
TEST_F(SettingsTest, TheBrowserScriptSaysSoWhenTheProgramIsNotRegistered) {
    Start();
    const std::string page = "{ document: { title: \"x\", URL: \"about:blank\" }, location: { href: \"about:blank\" "
                             "}, event: null, alert: function (m) { alerts.push(m); } }";
    const LRESULT before = Count();
    EXPECT_EQ(RunPageScript("TovrinAddTo.html", page), 3u);
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(Count(), before);
}

// The program ends while its settings dialog is open, from a close request or the end of the
// session, with the window kept on top: the placement it stores is the window's own, not one
// read from the window already gone, and nothing of the dialog is stored.
TEST_F(SettingsTest, EndingTheProgramUnderTheDialogKeepsThePlacement) {
    struct Ending {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool sent;
    };
    // Whole pixels (15 twips each), so that the placement read back from the window is the same.
    for (const Ending& ending : {Ending{"close", WM_CLOSE, 0, false}, Ending{"end of session", WM_ENDSESSION, TRUE, true}}) {
        SCOPED_TRACE(ending.name);
        Forget();
        StoreSetting(L"WinPos", L"Left", "1500");
        StoreSetting(L"WinPos", L"Top", "900");
        StoreSetting(L"WinPos", L"Width", "7500");
        StoreSetting(L"WinPos", L"Height", "8010");
        StoreSetting(L"Settings", L"WinOnTop", "True");
        Start();
        HWND dialog = OpenSettings();
        ASSERT_NE(dialog, nullptr);
        Send(GetDlgItem(dialog, IDC_CHK_IE), BM_CLICK);
        if (ending.sent) {
            Send(window_, ending.message, ending.wParam);
        } else {
            PostMessageW(window_, ending.message, ending.wParam, 0);
        }
        ASSERT_TRUE(program_->WaitForExit(kExitTimeoutMs));
        window_ = nullptr;
        EXPECT_EQ(Setting(L"WinPos", L"Left"), "1500");
        EXPECT_EQ(Setting(L"WinPos", L"Top"), "900");
        EXPECT_EQ(Setting(L"WinPos", L"Width"), "7500");
        EXPECT_EQ(Setting(L"WinPos", L"Height"), "8010");
        EXPECT_FALSE(Setting(L"Settings", L"ShowinIE")) << "the dialog's boxes were never confirmed";
        program_.reset();
    }
}
