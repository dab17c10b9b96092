// The real TovrinKits.exe: an entry dragged onto another one with the mouse (real pointer input
// through the X server that Wine draws on), then saved with File > Save.

#include <windows.h>
#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "editor/main_window_resources.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

// Limits in milliseconds passed to PumpUntil and WaitForExit: 15000 for the window to appear or
// the program to end, and 10000 for a change in the tree or the saved file.
constexpr DWORD kStartTimeoutMs = 15000, kExitTimeoutMs = 15000, kChangeTimeoutMs = 10000;
// Registry key under HKEY_CURRENT_USER that Forget deletes, so no settings from another run reach
// this one.
constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";

// Alpha holds Two; Beta and Gamma stand beside it.
const std::string kMenu =
    "<menus>"
    "<Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\windows\" FileType=\"1\">Alpha</Menu>"
    "<Menu id=\"2\" key=\"M2\" parent=\"M1\" image=\"\" FilePath=\"C:\\windows\\system32\" FileType=\"1\">Two</Menu>"
    "<Menu id=\"3\" key=\"M3\" parent=\"M0\" image=\"\" FilePath=\"C:\\users\" FileType=\"1\">Beta</Menu>"
    "<Menu id=\"4\" key=\"M4\" parent=\"M0\" image=\"\" FilePath=\"C:\\temp\" FileType=\"1\">Gamma</Menu>"
    "</menus>";

// xdotool takes its coordinates as decimal text arguments, so each screen coordinate is turned
// into a string before it goes into the command.
std::string Decimal(LONG value) { return std::to_string(value); }

// Writes kMenu into a scratch file, starts the program on it and reads the other process's tree
// control through window messages and RemoteItem.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
        ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
        Forget();
        menu_ = folder_.Path("Drag Menu.tkm");
        // Binary mode keeps the bytes on disk equal to kMenu, and the save check later tells the
        // new file apart by comparing it with kMenu.
        std::ofstream(win::Widen(menu_).c_str(), std::ios::binary) << kMenu;
        SetCursorPos(5, 1000);  // off the window, which opens in the middle of the screen
    }
    void TearDown() override {
        if (program_ && window_ && IsWindow(window_)) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            program_->WaitForExit(kExitTimeoutMs);
        }
        program_.reset();
        // Runs after the exit wait, so anything the program leaves on closing is removed as well.
        Forget();
    }
    // Return values are ignored, so a missing key or a missing Untitled.tkm is not an error.
    static void Forget() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        DeleteFileW(win::Widen(ProgramFolder() + "\\Untitled.tkm").c_str());
    }

    void Start() {
        // The path is quoted because the scratch name "Drag Menu.tkm" contains a blank, and it
        // must reach the program as one argument after /f.
        program_ = std::make_unique<Program>(L"/f\"" + win::Widen(menu_) + L"\"");
        ASSERT_TRUE(program_->Started());
        // The three waits run in order: a marked window of this process id (stored in window_ by
        // the lambda), then visible, then a tree whose root has a child, which means the menu has
        // loaded.
        ASSERT_TRUE(PumpUntil([&] { return (window_ = MarkedWindowOf(program_->Id())) != nullptr; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }, kStartTimeoutMs));
        ASSERT_TRUE(PumpUntil([&] { return Tree() && Child(Root()); }, kStartTimeoutMs));
    }

    // Looked up again on every call rather than cached.
    HWND Tree() const { return FindWindowExW(window_, nullptr, L"SysTreeView32", nullptr); }
    HTREEITEM Next(HTREEITEM item, UINT relation) const {
        // Item handles belong to the other process; they are only passed back to its control and
        // never dereferenced here.
        return reinterpret_cast<HTREEITEM>(Send(Tree(), TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM Root() const { return Next(nullptr, TVGN_ROOT); }
    HTREEITEM Child(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
    // The node under `parent` with that text, or none.
    HTREEITEM Named(HTREEITEM parent, const std::string& text) {
        RemoteItem remote(program_->Id());
        // The first match wins, and a parent with no children yields nullptr straight away.
        for (HTREEITEM item = Child(parent); item; item = Next(item, TVGN_NEXT))
            if (remote.Text(Tree(), item) == text) return item;
        return nullptr;
    }
    std::vector<std::string> ChildTexts(HTREEITEM parent) {
        RemoteItem remote(program_->Id());
        std::vector<std::string> texts;
        for (HTREEITEM item = Child(parent); item; item = Next(item, TVGN_NEXT)) texts.push_back(remote.Text(Tree(), item));
        return texts;
    }
    // The middle of a node's label on the screen.
    std::optional<POINT> ScreenPointOf(HTREEITEM item) {
        RemoteItem remote(program_->Id());
        const std::optional<RECT> label = remote.LabelRect(Tree(), item);
        if (!label) return std::nullopt;
        // Integer midpoint of the label: for example, left 20 and right 61 give x 40.
        // ClientToScreen then turns it into screen coordinates, which are what xdotool moves the
        // real pointer to.
        POINT point{(label->left + label->right) / 2, (label->top + label->bottom) / 2};
        ClientToScreen(Tree(), &point);
        return point;
    }

    // Declared first, so it is destroyed last, after program_ has let go of the menu file.
    ScratchFolder folder_;
    std::string menu_;
    std::unique_ptr<Program> program_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(DragTest, AnEntryDraggedOntoAnotherWithTheMouseMovesThereAndIsSavedThere) {
    Start();
    const HTREEITEM alpha = Named(Root(), "Alpha");
    const HTREEITEM gamma = Named(Root(), "Gamma");
    ASSERT_TRUE(alpha && gamma);
    const std::optional<POINT> from = ScreenPointOf(alpha);
    const std::optional<POINT> to = ScreenPointOf(gamma);
    ASSERT_TRUE(from && to);

    // Pressed on Alpha, moved past the system's drag distance, over Gamma, and let go there.
    const bool ran = RunOnHost({"xdotool", "mousemove", Decimal(from->x), Decimal(from->y), "sleep", "0.3",
                                "mousedown", "1", "sleep", "0.2", "mousemove", Decimal(from->x + 12),
                                Decimal(from->y + 6), "sleep", "0.2", "mousemove", Decimal(to->x), Decimal(to->y - 2),
                                "sleep", "0.2", "mousemove", Decimal(to->x), Decimal(to->y), "sleep", "0.3",
                                "mouseup", "1"});
    // The skip comes after the attempt, so a machine without xdotool skips the test instead of
    // failing it.
    if (!ran) GTEST_SKIP() << "no xdotool on the machine that runs Wine";

    // The gamma handle from before the drag is still used to find Alpha under it.
    ASSERT_TRUE(PumpUntil([&] { return Named(gamma, "Alpha") != nullptr; }, kChangeTimeoutMs))
        << "Alpha is under Gamma";
    EXPECT_THAT(ChildTexts(Root()), ::testing::ElementsAre("Beta", "Gamma"));
    const HTREEITEM moved = Named(gamma, "Alpha");
    EXPECT_THAT(ChildTexts(moved), ::testing::ElementsAre("Two"));
    EXPECT_EQ(Send(Tree(), TVM_GETNEXTITEM, TVGN_CARET), reinterpret_cast<LRESULT>(moved));
    EXPECT_EQ(Send(Tree(), TVM_GETNEXTITEM, TVGN_DROPHILITE), 0);

    // File > Save writes the menu in its new order: the moved branch last, parent before child.
    PostMessageW(window_, WM_COMMAND, IDM_SAVE, 0);
    // Stays nullopt until a read succeeds.
    std::optional<std::string> saved;
    // Read until the new content is there (the file is replaced in one step, and may be in use meanwhile).
    ASSERT_TRUE(PumpUntil([&] { return (saved = ReadFile(menu_)) && *saved != kMenu; }, kChangeTimeoutMs))
        << "the menu is saved";
    const auto at = [&](const char* text) { return saved->find(text); };
    const auto beta = at("key=\"M3\""), gammaAt = at("key=\"M4\""), alphaAt = at("key=\"M1\""), two = at("key=\"M2\"");
    // Only two needs checking against npos. If beta is missing, beta < gammaAt fails; if gammaAt
    // is missing, gammaAt < alphaAt fails; if alphaAt is missing, alphaAt < two fails, because
    // npos is the largest value.
    ASSERT_NE(two, std::string::npos) << *saved;
    EXPECT_LT(beta, gammaAt) << *saved;
    EXPECT_LT(gammaAt, alphaAt) << *saved;
    EXPECT_LT(alphaAt, two) << *saved;
    // The attribute order in kMenu puts parent right after key, so this finds M1 (Alpha) now
    // parented to M4 (Gamma).
    EXPECT_NE(at("key=\"M1\" parent=\"M4\""), std::string::npos) << *saved;
    EXPECT_NE(at("key=\"M2\" parent=\"M1\""), std::string::npos) << *saved;
}
