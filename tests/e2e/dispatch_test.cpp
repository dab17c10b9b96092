// The real TovrinKits.exe: commands given in its tree and its menu bar reach the dispatcher, which
// asks before it removes an entry, and the saved menu loses the entry with its whole branch.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "editor/main_window_resources.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kBoxTimeoutMs = 10000;
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";

// Alpha holds a branch two levels deep; Beta stands beside it.
const std::string kBranchMenu =
    "<menus>"
    "<Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\" FileType=\"1\">Alpha</Menu>"
    "<Menu id=\"2\" key=\"M2\" parent=\"M1\" image=\"\" FilePath=\"C:\\windows\\system32\" FileType=\"1\">Two</Menu>"
    "<Menu id=\"3\" key=\"M3\" parent=\"M2\" image=\"\" FilePath=\"C:\\windows\\fonts\" FileType=\"1\">Three</Menu>"
    "<Menu id=\"4\" key=\"M4\" parent=\"M0\" image=\"\" FilePath=\"C:\\users\" FileType=\"1\">Beta</Menu>"
    "</menus>";

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        Forget();
        menu_ = folder_.Path("Branch Menu.tkm");
        std::ofstream(win::Widen(menu_).c_str(), std::ios::binary) << kBranchMenu;
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        Forget();
    }
    static void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        DeleteFileW(win::Widen(ProgramFolder() + "\\Untitled.tkm").c_str());
    }

    // Starts the program on the menu file, given quoted after "/f".
    void Start() {
        program_ = std::make_unique<Program>(L"/f\"" + win::Widen(menu_) + L"\"");
        ASSERT_TRUE(program_->Started());
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (HWND window : MarkedWindows()) {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    if (owner == program_->Id()) window_ = window;
                }
                return window_ != nullptr;
            },
            kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return Tree() && FirstChild(Root()); }, kStartTimeoutMs));
    }

    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }
    HTREEITEM Root() const { return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, TVGN_ROOT)); }
    HTREEITEM FirstChild(HTREEITEM item) const {
        return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM Selected() const { return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, TVGN_CARET)); }

    // Selects Alpha, the first entry under the root, as a click would.
    void SelectAlpha() {
        const HTREEITEM alpha = FirstChild(Root());
        ASSERT_NE(alpha, nullptr);
        Send(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(alpha));
        ASSERT_EQ(Selected(), alpha);
    }

    // Waits for the program's question, checks it and answers it with a button.
    void Answer(int button) {
        HWND box = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (box = MessageBoxOf(program_->Id())) != nullptr; }, kBoxTimeoutMs))
            << "the program asks before it removes";
        EXPECT_EQ(WindowText(box), "Tovrin Kits 1.0");
        EXPECT_EQ(BoxText(box), "Are you sure to want delete the menu item 'Alpha'?");
        ASSERT_NE(GetDlgItem(box, button), nullptr);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box); }, kBoxTimeoutMs));
    }

    void CloseAndWait() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        ASSERT_TRUE(program_->WaitForExit(kExitTimeoutMs));
        window_ = nullptr;
    }

    ScratchFolder folder_;
    std::string menu_;
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(DispatchTest, TheDeleteKeyRemovesTheSelectedEntryWithItsBranchAfterAYes) {
    Start();
    SelectAlpha();
    PostMessageW(Tree(), WM_KEYDOWN, VK_DELETE, 0);
    Answer(IDYES);
    // Beta is all that is left under the root.
    const HTREEITEM first = FirstChild(Root());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first))),
              nullptr);
    EXPECT_EQ(Send(Tree(), TVM_GETCOUNT), 2);
    CloseAndWait();

    const std::optional<std::string> saved = ReadFile(menu_);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("key=\"M4\""), std::string::npos) << *saved;
    for (const char* key : {"\"M1\"", "\"M2\"", "\"M3\""}) EXPECT_EQ(saved->find(key), std::string::npos) << *saved;
}

// The menu bar's Remove Item asks the same question; No keeps the menu, which is then not written.
TEST_F(DispatchTest, RemoveItemFromTheMenuBarKeepsEverythingAfterANo) {
    Start();
    SelectAlpha();
    PostMessageW(window_, WM_COMMAND, IDM_REMOVEITEM, 0);
    Answer(IDNO);
    // Alpha's branch is all there once it is opened.
    const HTREEITEM alpha = FirstChild(Root());
    Send(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(alpha));
    Send(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FirstChild(alpha)));
    EXPECT_EQ(Send(Tree(), TVM_GETCOUNT), 5);
    CloseAndWait();
    EXPECT_EQ(ReadFile(menu_), kBranchMenu);
}

// The second hand-over channel's left button, arriving while the removal question is up, names an
// entry to add under the selected node, the very branch the question is about. The entry waits until
// the removal is over and is then kept: it is in the saved menu.
TEST_F(DispatchTest, AnEntryHandedOverDuringTheRemovalQuestionOutlivesTheRemoval) {
    Start();
    SelectAlpha();
    PostMessageW(Tree(), WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_TRUE(PumpUntil([&] { return MessageBoxOf(program_->Id()) != nullptr; }, kBoxTimeoutMs));

    const std::wstring handed = L"C:\\windows\\temp";
    HKEY settings = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kSettingsKey) + L"\\Settings").c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(settings, L"Command", 0, REG_SZ, reinterpret_cast<const BYTE*>(handed.c_str()),
                   static_cast<DWORD>((handed.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(settings);
    Send(window_, WM_LBUTTONDOWN, MK_LBUTTON, 0);

    Answer(IDYES);
    ASSERT_TRUE(PumpUntil([&] { return Send(Tree(), TVM_GETCOUNT) == 3; }, kBoxTimeoutMs))
        << "the root, Beta and the handed-over entry";
    CloseAndWait();

    const std::optional<std::string> saved = ReadFile(menu_);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("FilePath=\"C:\\windows\\temp\""), std::string::npos) << *saved;
    EXPECT_EQ(saved->find("\"M1\""), std::string::npos) << *saved;
}
