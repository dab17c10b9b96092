// The real TovrinKits.exe carrying out command texts: its own at start, and those that later
// copies hand over (a folder from the file explorer, a web site, a menu file, "/m", "sm"). The
// tree is read across the process boundary, as another program sees it.

#include <windows.h>
#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

using ::testing::ElementsAre;

// Starting and ending may take up to 15 s each, while a change handed to a running copy is
// expected within 5 s; PumpUntil answers false once its time runs out.
constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kChangeTimeoutMs = 5000;
// Deleted before and after each test so every start is a first one; the second hand-over channel
// also writes its Settings\Command value under this key.
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";

// A visible popup menu window of the system's menu class.
HWND VisibleMenuWindow() {
    HWND menu = nullptr;
    // A null parent walks the top-level windows of that class one after another, each search
    // continuing after the last one found, so the first visible popup menu is returned and hidden
    // ones are passed over.
    while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) != nullptr) {
        if (IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

class CommandLineTest : public ::testing::Test {
protected:
    // A copy left running would receive the later copies' hand-offs in place of the program under
    // test, so the test stops there.
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        Forget();
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            // A popup menu left open, as after the "sm" test, is dismissed with Escape before the
            // close is posted.
            if (HWND menu = VisibleMenuWindow()) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(window_, WM_CLOSE, 0, 0);
            // The wait's answer is not checked: teardown goes on to remove the settings even if
            // the program has not ended.
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        Forget();
    }

    // A first start: no settings, no untitled menu beside the program.
    static void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        DeleteFileW(win::Widen(Untitled()).c_str());
    }
    static std::string Untitled() { return ProgramFolder() + "\\Untitled.tkm"; }

    // The three waits build on each other: Tree() searches inside window_, so the marked window of
    // this process must be found before the tree can be looked for.
    void Start(const std::wstring& arguments = L"") {
        program_ = std::make_unique<Program>(arguments);
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return Tree() != nullptr; }, kStartTimeoutMs));
    }

    // A later copy with that argument text; answers once it has ended.
    static void Later(const std::wstring& arguments) {
        Program later(arguments);
        ASSERT_TRUE(later.Started());
        ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
        EXPECT_TRUE(MarkedWindowOf(later.Id()) == nullptr);
    }

    void Hide() {
        ShowWindow(window_, SW_HIDE);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }, kChangeTimeoutMs));
    }
    bool Visible() const { return IsWindowVisible(window_) != FALSE; }

    // Looked up on every call, so it answers null while the window has no tree yet.
    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }
    // TVM_GETNEXTITEM passes only handles, so it works across the process boundary; item texts
    // need TVM_GETITEM's buffer in the program's process, which is why TopLevel reads them through
    // RemoteItem.
    HTREEITEM Next(HTREEITEM item, UINT how) const {
        return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    }
    // The texts of the root's children, in order.
    std::vector<std::string> TopLevel() {
        RemoteItem remote(program_->Id());
        std::vector<std::string> texts;
        // The tree has a single root node; the menu's top-level entries are its children, walked
        // with TVGN_CHILD and then TVGN_NEXT.
        const HTREEITEM root = Next(nullptr, TVGN_ROOT);
        for (HTREEITEM item = Next(root, TVGN_CHILD); item; item = Next(item, TVGN_NEXT))
            texts.push_back(remote.Text(Tree(), item));
        return texts;
    }
    // Every node of the tree, the root included.
    LRESULT Count() const { return Send(Tree(), TVM_GETCOUNT); }
    bool TopLevelBecomes(const std::vector<std::string>& texts) {
        return PumpUntil([&] { return TopLevel() == texts; }, kChangeTimeoutMs);
    }
    bool Ends() {
        const bool ended = program_->WaitForExit(kExitTimeoutMs);
        // Cleared so TearDown does not post WM_CLOSE to a window that is gone.
        if (ended) window_ = nullptr;
        return ended;
    }

    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(CommandLineTest, AFolderFromALaterCopyIsAddedUnderTheRootAndTheWindowShown) {
    ScratchFolder scratch;
    const std::string folder = scratch.Path("Projects");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(folder).c_str(), nullptr));
    Start();
    // Hidden first, so that showing can be seen as the later copy's doing.
    Hide();
    // The trailing backslash is kept as the file explorer passes it; the entry still takes the
    // folder's name, "Projects".
    Later(win::Widen(folder + "\\"));
    EXPECT_TRUE(TopLevelBecomes({"Projects"})) << testing::PrintToString(TopLevel());
    EXPECT_TRUE(PumpUntil([&] { return Visible(); }, kChangeTimeoutMs)) << "the \"show\" command ran";
    // An empty value, not a missing one: the receiver emptied Command after reading it, unlike the
    // /f test below, where the value never exists.
    EXPECT_EQ(Setting(L"Settings", L"Command"), "") << "taken by the receiver";
}

TEST_F(CommandLineTest, AWebTextAddsAWebSiteEntry) {
    Start();
    // Caret-separated: kind, title and address; the title becomes the entry's text and the address
    // its FilePath.
    Later(L"ie^Start page^about:blank");
    EXPECT_TRUE(TopLevelBecomes({"Start page"})) << testing::PrintToString(TopLevel());
    // Saved, its kind and address are those of a web site.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    // A first start has no file, so the exit saves to Untitled.tkm beside the program.
    ASSERT_TRUE(Ends());
    EXPECT_EQ(ReadFile(Untitled()),
              "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"about:blank\" FileType=\"2\">"
              "Start page</Menu></menus>");
}

TEST_F(CommandLineTest, AWebTextWithoutAnAddressAddsNothing) {
    Start();
    Hide();
    // The refusal is a message box in the running copy; it is answered from here.
    Program later(L"ie^Start page");
    ASSERT_TRUE(later.Started());
    HWND box = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The running copy's dialog box class with the program's title.
            box = FindWindowW(L"#32770", L"TovrinKits");
            return box != nullptr;
        },
        kChangeTimeoutMs));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));
    EXPECT_TRUE(TopLevel().empty());
    // Hidden before the refusal, it is still hidden after it.
    EXPECT_FALSE(Visible()) << "nothing was added, nothing shown";
}

TEST_F(CommandLineTest, SlashFOpensAPrettyPrintedFileAndDoesNothingMore) {
    ScratchFolder scratch;
    const std::string work = scratch.Path("Work.tkm");
    WriteFile(work,
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<menus>\r\n"
              "  <Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\" FileType=\"1\">Alpha</Menu>\r\n"
              "  <Menu id=\"2\" key=\"M2\" parent=\"M0\" image=\"\" FilePath=\"about:blank\" FileType=\"2\">Beta</Menu>\r\n"
              "</menus>\r\n");
    Start();
    Hide();
    // The path is quoted after /f, as the shell's class command passes it.
    Later(L"/f\"" + win::Widen(work) + L"\"");
    EXPECT_TRUE(TopLevelBecomes({"Alpha", "Beta"})) << testing::PrintToString(TopLevel());
    EXPECT_EQ(WindowText(window_), "Tovrin Kits 1.0 - Work.tkm");
    // This wait is meant to run out: for half a second the window never becomes visible.
    EXPECT_FALSE(PumpUntil([&] { return Visible(); }, 500)) << "the window stays hidden";
    // Loading a file writes no Command value at all, so the setting is missing rather than empty.
    EXPECT_EQ(Setting(L"Settings", L"Command"), std::nullopt) << "no entry was asked for";
}

TEST_F(CommandLineTest, SlashMShowsTheHiddenWindow) {
    Start();
    Hide();
    Later(L"/m");
    EXPECT_TRUE(PumpUntil([&] { return Visible(); }, kChangeTimeoutMs));
    EXPECT_TRUE(TopLevel().empty());
}

TEST_F(CommandLineTest, SmHidesTheWindowAndPopsUpTheEditingMenu) {
    Start();
    // Sent to a visible window, which "sm" hides before it pops up the menu.
    Later(L"sm");
    EXPECT_TRUE(PumpUntil([&] { return !Visible(); }, kChangeTimeoutMs)) << "hidden";
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = VisibleMenuWindow()) != nullptr; }, kChangeTimeoutMs))
        << "the menu pops up";
    DWORD owner = 0;
    GetWindowThreadProcessId(menu, &owner);
    // The popup belongs to the program's process, not to the later copy that has already ended.
    EXPECT_EQ(owner, program_->Id());
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([&] { return VisibleMenuWindow() == nullptr; }, kChangeTimeoutMs)) << "Escape closes it";
    DWORD_PTR answer = 0;
    // An answer to WM_NULL within 5 s shows the window's thread is handling messages again after
    // the menu's loop.
    EXPECT_TRUE(SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer)) << "and it responds";
    EXPECT_TRUE(TopLevel().empty()) << "nothing was added";
}

TEST_F(CommandLineTest, TwoFoldersInARowOnAFirstRunAreKeptSavedAndReopened) {
    ScratchFolder scratch;
    const std::string one = scratch.Path("One"), two = scratch.Path("Two");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(one).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(win::Widen(two).c_str(), nullptr));
    Start();
    Hide();
    // Given without a trailing backslash this time; the entry's text is still the folder's name.
    Later(win::Widen(one));
    ASSERT_TRUE(TopLevelBecomes({"One"})) << testing::PrintToString(TopLevel());
    // An added entry is the tree's selection, so the second goes under the first.
    Later(win::Widen(two));
    // Count 3 = the root, One and Two; Two sits under One, so the top level still holds only One.
    EXPECT_TRUE(PumpUntil([&] { return Count() == 3; }, kChangeTimeoutMs)) << "the root and both entries";
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"One"}));

    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    // Two is saved with parent M1, One's key, and One with parent M0, the root.
    EXPECT_EQ(ReadFile(Untitled()), "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"" + one +
                                        "\" FileType=\"1\">One</Menu><Menu id=\"2\" key=\"M2\" parent=\"M1\" "
                                        "image=\"\" FilePath=\"" +
                                        two + "\" FileType=\"1\">Two</Menu></menus>");
    // The saved file is remembered, so the next start without arguments reopens it.
    EXPECT_EQ(Setting(L"Files", L"LastOpen"), Untitled());

    Start();
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"One"})) << "the next start reopens it";
    // Two is in One's branch, which goes into the tree when it opens.
    Send(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Next(Next(nullptr, TVGN_ROOT), TVGN_CHILD)));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(WindowText(window_), "Tovrin Kits 1.0 - Untitled.tkm");
}

namespace {

}  // namespace

// A later copy's menu file that does not exist replaces the changed menu by an empty one, after
// the question whether to save it. When that save fails (the menu's folder has gone), the changes
// stay in the editor instead of going with the replaced menu.
TEST_F(CommandLineTest, AHandOffKeepsAChangedMenuWhoseSaveFailed) {
    ScratchFolder scratch;
    const std::string folder = scratch.Path("Going");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(folder).c_str(), nullptr));
    const std::string menu = folder + "\\Work.tkm";
    WriteFile(menu,
              "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\" FileType=\"1\">"
              "Alpha</Menu></menus>");
    // Started on the file, so the menu to be saved later lives in a folder this test can take
    // away.
    Start(L"/f\"" + win::Widen(menu) + L"\"");
    ASSERT_TRUE(TopLevelBecomes({"Alpha"}));

    // A change: an entry through the second channel.
    const std::wstring added = L"C:\\windows\\temp";
    HKEY settings = nullptr;
    // The second channel is a registry value read when the main window gets a left button; the
    // value must be written before the synchronous Send below delivers the click.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kSettingsKey) + L"\\Settings").c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(settings, L"Command", 0, REG_SZ, reinterpret_cast<const BYTE*>(added.c_str()),
                   static_cast<DWORD>((added.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(settings);
    Send(window_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // The handed-over path's last part, "temp", becomes the new entry's text.
    ASSERT_TRUE(TopLevelBecomes({"Alpha", "temp"}));

    // With the file and its folder gone, the save that the question leads to has nowhere to write.
    ASSERT_TRUE(DeleteFileW(win::Widen(menu).c_str()));
    ASSERT_TRUE(RemoveDirectoryW(win::Widen(folder).c_str()));
    // A file that does not exist, so the running copy replaces its changed menu with an empty one
    // and asks first.
    Program later(L"/f\"" + win::Widen(scratch.Path("Missing.tkm")) + L"\"");
    ASSERT_TRUE(later.Started());

    HWND question = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (question = MessageBoxOf(program_->Id())) != nullptr; }, kStartTimeoutMs))
        << "the question whether to save";
    // Posted as a real click sends it: the button's id with BN_CLICKED and the button's window.
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(question, IDYES)));
    HWND failure = nullptr;
    // The failure box is looked for only once the question's window has gone, so the question is
    // not taken for it.
    ASSERT_TRUE(PumpUntil(
        [&] { return !IsWindow(question) && (failure = MessageBoxOf(program_->Id(), question)) != nullptr; },
        kStartTimeoutMs))
        << "the save's failure";
    PostMessageW(failure, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(failure, IDOK)));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(failure); }, kChangeTimeoutMs));
    // The later copy ends only after its hand-off has been carried through.
    ASSERT_TRUE(later.WaitForExit(kExitTimeoutMs));

    // This wait is meant to run out: for a whole second the top level stays Alpha and temp.
    EXPECT_FALSE(PumpUntil([&] { return TopLevel() != std::vector<std::string>{"Alpha", "temp"}; }, 1000))
        << "the changed menu is still in the editor";

    // With its folder back, the exit saves the kept changes there.
    ASSERT_TRUE(CreateDirectoryW(win::Widen(folder).c_str(), nullptr));
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    const std::optional<std::string> saved = ReadFile(menu);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("FilePath=\"C:\\windows\\temp\""), std::string::npos) << *saved;
}
