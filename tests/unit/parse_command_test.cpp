// Carrying out a command text: the document it loads, every command form, the entries the
// forms add, and the second hand-over channel to another running copy.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/parse_command.h"
#include "model/menu_items.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using namespace std::string_literals;

// The decimal form of this handle, 107188, is what a run writes to the "WinHandle" setting when no
// other copy takes the text.
constexpr std::uintptr_t kOwnWindow = 0x1A2B4;

struct ParseCommandTest : ::testing::Test {
    // Each load step is logged into the shared call list, and the fake then builds a fresh global
    // menu collection, so any entry added before a load is dropped.
    struct Document : CommandDocument {
        // This is a reference to the fixture's one list, so calls from the document, target,
        // window and windows fakes interleave in the order they happen.
        std::vector<std::string>& calls;
        // Empty means an untitled document; a path means that file is open, and tests set it
        // directly to model a document already open when a text arrives.
        std::string current;
        explicit Document(std::vector<std::string>& c) : calls(c) {}
        void SetProgramTitle(std::string title) override { calls.push_back("title " + title); }
        void OpenMenuFile(const std::string& path) override {
            calls.push_back("open " + path);
            current = path;
            CreateMenuItems();
        }
        void StartEmpty(bool askFirst) override {
            calls.push_back(askFirst ? "empty, asking" : "empty");
            current.clear();
            CreateMenuItems();
        }
        std::string CurrentFile() const override { return current; }
    };

    // The editor as cmdAddToMenu_Click reaches it.
    struct Target : AddToMenuTarget {
        std::vector<std::string>& calls;
        // An empty key stands for no node selected, and the tests then expect new entries under
        // "M0".
        std::string selected;
        explicit Target(std::vector<std::string>& c) : calls(c) {}
        std::string SelectedKey() const override { return selected; }
        // Logs only the new entry's key, such as "views M1", which is how the tests see which id
        // an entry got.
        void ShowAddedEntry(const MenuItemPtr& entry) override { calls.push_back("views " + entry->Menu_Key); }
        void PumpMessages() override { calls.push_back("pump"); }
        void RunShow() override { calls.push_back("show"); }
        void ShowFailure(std::string_view description) override {
            calls.push_back("failure " + std::string(description));
        }
    };

    struct Window : CommandWindow {
        // Holds the whole fixture rather than one list, because AddToMenuClick needs the store,
        // file system and target as well as the calls.
        ParseCommandTest& test;
        explicit Window(ParseCommandTest& t) : test(t) {}
        void SetCaption(std::string_view caption) override { test.calls.push_back("caption " + std::string(caption)); }
        std::uintptr_t HandleValue() const override { return kOwnWindow; }
        void RunShow() override { test.calls.push_back("show"); }
        void HideAndStartShowMenuTimer() override { test.calls.push_back("hide, timer"); }
        // The global-scope call reaches the free AddToMenuClick, which this member of the same
        // name would otherwise hide; it runs against the current global collection, so an entry
        // lands in whatever the last load created.
        void AddToMenuClick() override {
            test.calls.push_back("add to menu");
            ::AddToMenuClick(test.store, test.fs, gMenuItems.get(), test.target);
        }
    };

    // Windows as the second hand-over channel sees them: handle -> (marker, process).
    struct Windows : HandOverWindows {
        std::vector<std::string>& calls;
        struct Seen {
            std::uintptr_t marker;
            std::uint32_t process;
        };
        // Seeded with this copy's own window, marker 1 and process 10, so a stored handle naming
        // it must never be treated as another copy.
        std::map<std::uintptr_t, Seen> windows{{kOwnWindow, {1, 10}}};
        // Empty means the send succeeds; any other text is returned as the failure, which the
        // tests expect to be shown before the command runs here.
        std::string sendFailure;
        explicit Windows(std::vector<std::string>& c) : calls(c) {}
        bool WindowExists(std::uintptr_t handle) const override { return windows.contains(handle); }
        std::uintptr_t MarkerValue(std::uintptr_t handle) const override {
            auto found = windows.find(handle);
            // An unknown handle reads as marker 0 and process 0, the same as an unmarked window.
            return found == windows.end() ? 0 : found->second.marker;
        }
        std::uint32_t ProcessOf(std::uintptr_t handle) const override {
            auto found = windows.find(handle);
            return found == windows.end() ? 0 : found->second.process;
        }
        // Matches the process of kOwnWindow, so a marked window only counts as another copy when
        // its process differs from 10.
        std::uint32_t OwnProcess() const override { return 10; }
        std::uintptr_t OwnWindow() const override { return kOwnWindow; }
        std::string SendAddToMenu(std::uintptr_t handle) override {
            calls.push_back("send " + std::to_string(handle));
            return sendFailure;
        }
        void ShowFailure(std::string_view description) override {
            calls.push_back("failure " + std::string(description));
        }
        void EndHandedOff() override { calls.push_back("end handed off"); }
    };

    // Shared by every fake; tests clear it between runs so AfterLoad finds the right caption.
    std::vector<std::string> calls;
    FakeSettingsStore store;
    FakeFileSystem fs;
    Document document{calls};
    Target target{calls};
    Window window{*this};
    Windows windows{calls};
    // The program's own command text; the window reads it through the context, so tests set it
    // before passing the same text to Run.
    std::string ownText;
    // Filled by ParseCommand through the pointer in the context, so tests can compare it after
    // each run.
    shell::ShellSwitches switches;

    // Each test starts with an empty collection, before any load replaces it.
    void SetUp() override { CreateMenuItems(); }
    // Resets the global collection so no entries carry over into the next test.
    void TearDown() override { gMenuItems.reset(); }

    void Run(std::string_view text, CommandOrigin origin = CommandOrigin::OwnText) {
        // Every run gets the fixture's fakes and its own text, and only the origin changes between
        // runs; OwnText stands for the start-up call and HandedOver for a text that arrives from
        // another copy.
        ParseCommand(text, {store, fs, document, window, windows, ownText, origin, &switches});
    }
    [[nodiscard]] std::string Setting(std::string_view key) const {
        // The "-" default separates a key that was never written from one that was emptied, as
        // with "Command" after the receiver takes it.
        return store.ReadSetting("Tovrinkits", "Settings", key, "-");
    }
    // The calls after the document part (title, caption and the load, if any).
    [[nodiscard]] std::vector<std::string> AfterLoad() const {
        // Only the first caption is used, so a test that runs twice without clearing calls gets
        // the second run's calls mixed in.
        auto at = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("caption "); });
        if (at == calls.end()) return {};
        ++at;
        // At most one load call is skipped; a run that loads nothing, as in the hand-off cases,
        // keeps the next call in the result.
        if (at != calls.end() && (at->starts_with("open ") || at->starts_with("empty"))) ++at;
        return {at, calls.end()};
    }
    [[nodiscard]] MenuItemPtr OnlyEntry() const {
        const auto ids = gMenuItems->Ids();
        // Returns nullptr unless there is exactly one entry, so a test that asserts on it also
        // checks that no second entry was added.
        if (ids.size() != 1) return nullptr;
        return gMenuItems->MenuItem(ids.front());
    }
};

}  // namespace

// --- the document part ------------------------------------------------------------------------

TEST_F(ParseCommandTest, TheLastOpenFileIsOpenedAndTheHandleStored) {
    // LastOpen is under "Files" and read at start; with the file present in the fake file system,
    // the load opens it rather than starting empty.
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Menus\\Last.tkm");
    fs.files["C:\\Menus\\Last.tkm"] = "<menus/>";
    Run("");
    EXPECT_THAT(calls, ElementsAre("title Tovrin Kits 1.0", "caption Tovrin Kits 1.0", "open C:\\Menus\\Last.tkm"));
    // 107188 is kOwnWindow in decimal: with no other copy found, this copy records its own window
    // for later copies.
    EXPECT_EQ(Setting("WinHandle"), "107188");
    EXPECT_EQ(Setting("Command"), "-") << "an empty text leaves no command";
}

// Because the start-up call is the program's own text, the empty start does not ask about unsaved
// changes.
TEST_F(ParseCommandTest, AMissingFileStartsEmptyWithoutAQuestionAtStart) {
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Menus\\Gone.tkm");
    Run("");
    EXPECT_THAT(calls, ElementsAre("title Tovrin Kits 1.0", "caption Tovrin Kits 1.0", "empty"));
}

// The quoted "/f" path replaces LastOpen as the file to load; the count of 0 shows that the form
// adds no entry after the load rebuilds the collection.
TEST_F(ParseCommandTest, SlashFOpensTheQuotedPathAndDoesNothingMore) {
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Menus\\Last.tkm");
    fs.files["C:\\Menus\\Last.tkm"] = "";
    fs.files["C:\\Menus\\Work.tkm"] = "";
    ownText = "/f\"C:\\Menus\\Work.tkm\"";
    Run(ownText);
    EXPECT_THAT(calls, ElementsAre("title Tovrin Kits 1.0", "caption Tovrin Kits 1.0", "open C:\\Menus\\Work.tkm"));
    EXPECT_EQ(gMenuItems->Count(), 0u);
}

// The cases below trace FileToLoad: every quote is stripped, so the first path becomes C:\A B.tkm;
// a bare "/f" or a lone quote gives an empty path; and an upper-case "/F" is not the form, so
// LastOpen is used.
TEST_F(ParseCommandTest, FileToLoadRemovesEveryQuoteAndComparesTheFormWithItsCase) {
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Last.tkm");
    EXPECT_EQ(FileToLoad("/f\"C:\\A \"B\".tkm\"", store), "C:\\A B.tkm");
    EXPECT_EQ(FileToLoad("/fC:\\plain.tkm", store), "C:\\plain.tkm");
    EXPECT_EQ(FileToLoad("/f", store), "");
    EXPECT_EQ(FileToLoad("/f\"", store), "");
    EXPECT_EQ(FileToLoad("/F\"C:\\x.tkm\"", store), "C:\\Last.tkm") << "only \"/f\" names a file";
}

// --- the command forms ------------------------------------------------------------------------

// Every form, as the running copy carries out a handed-over text with no node selected.
TEST_F(ParseCommandTest, EveryFormDoesWhatItSays) {
    // Only C:\Projects counts as a folder; "C:\" is not listed, so it is added as kind 0.
    fs.folders = {"C:\\Projects"};
    // Each case gives the text, the calls after the load, whether an entry is added, and the
    // caption, path and FileType it should have.
    struct Case {
        std::string text;
        std::vector<std::string> after;  // calls after the load
        bool adds;
        std::string caption, path;
        int kind;
    };
    // The table traces how a text's form is picked: "sm" as a prefix, even "smart.txt", hides the
    // window and starts the timer, and only the exact "/m" shows it. An "ie" text skips one
    // character and splits once at the next "^", so "ie^a^b^c" gives caption "a" and path "b^c".
    // Anything else becomes an entry whose caption is its last path part.
    const std::vector<Case> cases = {
        {"", {}, false, "", "", 0},
        {"/f\"C:\\Menus\\Work.tkm\"", {}, false, "", "", 0},
        {"/f", {}, false, "", "", 0},
        {"/f\"", {}, false, "", "", 0},
        {"/m", {"show"}, false, "", "", 0},
        {"sm", {"hide, timer"}, false, "", "", 0},
        {"sm^x", {"hide, timer"}, false, "", "", 0},
        {"smart.txt", {"hide, timer"}, false, "", "", 0},
        {"ie^Start page^about:blank", {"add to menu", "views M1", "pump", "show"}, true, "Start page", "about:blank", 2},
        {"ieXStart page^about:blank", {"add to menu", "views M1", "pump", "show"}, true, "Start page", "about:blank", 2},
        {"ie^^", {"add to menu", "views M1", "pump", "show"}, true, "", "", 2},
        {"ie^a^b^c", {"add to menu", "views M1", "pump", "show"}, true, "a", "b^c", 2},
        {"C:\\Projects\\", {"add to menu", "views M1", "pump", "show"}, true, "Projects", "C:\\Projects\\", 1},
        {"C:\\Projects", {"add to menu", "views M1", "pump", "show"}, true, "Projects", "C:\\Projects", 1},
        {"C:\\", {"add to menu", "views M1", "pump", "show"}, true, "C:", "C:\\", 0},
        {"notes.txt", {"add to menu", "views M1", "pump", "show"}, true, "notes.txt", "notes.txt", 0},
        {"/M", {"add to menu", "views M1", "pump", "show"}, true, "/M", "/M", 0},
        {"/m ", {"add to menu", "views M1", "pump", "show"}, true, "/m ", "/m ", 0},
        {"^^^", {"add to menu", "views M1", "pump", "show"}, true, "^^^", "^^^", 0},
        {"\\", {"add to menu", "views M1", "pump", "show"}, true, "", "\\", 0},
        {"i", {"add to menu", "views M1", "pump", "show"}, true, "i", "i", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // Each case gets cleared calls and settings and a fresh collection, so the expected entry
        // is always the only one, with key "M1".
        calls.clear();
        store.values.clear();
        CreateMenuItems();
        Run(c.text, CommandOrigin::HandedOver);
        EXPECT_EQ(AfterLoad(), c.after);
        // A text that adds was stored under "Command" and emptied by the receiver; other forms
        // never write it, so the default "-" comes back.
        EXPECT_EQ(Setting("Command"), c.adds ? "" : "-") << "taken and emptied once read";
        if (!c.adds) {
            EXPECT_EQ(gMenuItems->Count(), 0u);
            continue;
        }
        const MenuItemPtr entry = OnlyEntry();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Caption, c.caption);
        EXPECT_EQ(entry->FilePath, c.path);
        EXPECT_EQ(entry->FileType, c.kind);
        EXPECT_EQ(entry->Menu_Key, "M1");
        EXPECT_EQ(entry->Parant_Menu, "M0") << "no node selected: under the root";
        EXPECT_EQ(entry->Image, "");
    }
}

// An "ie" text whose caption has no "^" after it is refused with a message, and nothing is added.
TEST_F(ParseCommandTest, AWebTextWithoutItsAddressAddsNothingAndSaysSo) {
    // The last text ends at its U+0000, so it reads as a bare "ie" and is refused like the others.
    for (const std::string& text : std::vector<std::string>{"ie", "ie^", "ieX", "ie^Start page", "ie\0^a^b"s}) {
        SCOPED_TRACE(text);
        calls.clear();
        CreateMenuItems();
        Run(text, CommandOrigin::HandedOver);
        ASSERT_EQ(AfterLoad().size(), 2u);
        EXPECT_EQ(AfterLoad()[0], "add to menu");
        EXPECT_THAT(AfterLoad()[1], ::testing::StartsWith("failure "));
        EXPECT_EQ(gMenuItems->Count(), 0u);
        // The empty value shows that even a refused text was stored and then taken by the
        // receiver.
        EXPECT_EQ(Setting("Command"), "");
    }
}

TEST_F(ParseCommandTest, TheEntryGoesUnderTheSelectedNode) {
    // With "M7" selected, the new entry's parent comes from the selection rather than the root.
    target.selected = "M7";
    Run("ie^Start page^about:blank", CommandOrigin::HandedOver);
    ASSERT_TRUE(OnlyEntry());
    EXPECT_EQ(OnlyEntry()->Parant_Menu, "M7");
}

TEST_F(ParseCommandTest, TheEntryTakesTheNextFreeId) {
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Last.tkm");
    fs.files["C:\\Last.tkm"] = "";
    // Because the open file is the LastOpen file, the handed-over run loads nothing, so "first"
    // survives and the new entry takes the next id, "M2".
    document.current = "C:\\Last.tkm";
    auto first = gMenuItems->NewMenu();
    first->Menu_Key = "M1";
    first->Parant_Menu = "M0";
    ASSERT_TRUE(gMenuItems->AddMenu(first));
    Run("notes.txt", CommandOrigin::HandedOver);
    EXPECT_TRUE(gMenuItems->MenuExists("M2"));
}

// Text that is not a command line: nothing is read past its end, and a U+0000 ends it.
TEST_F(ParseCommandTest, OddTextsAreReadSafely) {
    // These include U+0000 in several places, bytes that are not valid text, a lone quote or "^",
    // and very long runs that test reading to the end of the text.
    const std::vector<std::string> texts = {
        "\0"s, "\0\0"s, "C:\\a\0b"s, "ie\0^x^y"s, "/f\0"s, std::string(1, '\0') + "ie^a^b", "\xff\xfe", "\"", "^",
        std::string(200000, 'x'), "ie^" + std::string(100000, '^'), "/f" + std::string(50000, '"'),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 16));
        calls.clear();
        CreateMenuItems();
        Run(text, CommandOrigin::HandedOver);
        // Each text either adds one entry or none; the test needs only that the run ends without
        // adding more.
        EXPECT_LE(gMenuItems->Count(), 1u);
    }
    calls.clear();
    CreateMenuItems();
    // The trailing "b" after the U+0000 is ignored, so the path stored is "C:\a".
    Run("C:\\a\0b"s, CommandOrigin::HandedOver);
    ASSERT_TRUE(OnlyEntry());
    EXPECT_EQ(OnlyEntry()->FilePath, "C:\\a") << "the text ends at its U+0000";
}

// --- the mends --------------------------------------------------------------------------------

// A later copy started without arguments while the window is hidden: the window comes up.
TEST_F(ParseCommandTest, ALoneZeroCharacterShowsTheWindowAndAddsNothing) {
    Run("\0"s, CommandOrigin::HandedOver);
    // A text that is only U+0000 shows the window like "/m" and never reaches the store, so
    // "Command" stays at its default.
    EXPECT_THAT(AfterLoad(), ElementsAre("show"));
    EXPECT_EQ(gMenuItems->Count(), 0u);
    EXPECT_EQ(Setting("Command"), "-");
    // Should the value ever reach the store, the receiver does no more.
    store.WriteSetting("Tovrinkits", "Settings", "Command", "\0"s);
    calls.clear();
    AddToMenuClick(store, fs, gMenuItems.get(), target);
    EXPECT_THAT(calls, ElementsAre("show"));
    EXPECT_EQ(gMenuItems->Count(), 0u);
}

// Two folders added in a row on a first run: the second must not start over the first.
TEST_F(ParseCommandTest, AHandOffKeepsTheOpenUntitledDocumentWithItsChanges) {
    fs.folders = {"C:\\One", "C:\\Two"};
    // No LastOpen is set, so the start-up run starts an empty untitled document and both later
    // texts add to it.
    Run("");
    Run("C:\\One", CommandOrigin::HandedOver);
    Run("C:\\Two", CommandOrigin::HandedOver);
    // Starting empty again with a question would drop the first folder; the two ids show both
    // entries are kept.
    EXPECT_THAT(calls, ::testing::Not(::testing::Contains("empty, asking")));
    EXPECT_EQ(gMenuItems->Count(), 2u);
    EXPECT_TRUE(gMenuItems->MenuExists("M1"));
    EXPECT_TRUE(gMenuItems->MenuExists("M2"));
}

TEST_F(ParseCommandTest, AHandOffKeepsTheOpenFileWhenItIsTheOneToLoad) {
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Menus\\Last.tkm");
    fs.files["C:\\Menus\\Last.tkm"] = "";
    fs.files["C:\\Menus\\Work.tkm"] = "";
    // This extra file lets the fake find the lower-case path, so the "/f" text names an existing
    // file that matches the open one apart from letter case.
    fs.files["c:\\menus\\LAST.tkm"] = "";  // the file system finds a file in any letter case
    Run("");
    Run("notes.txt", CommandOrigin::HandedOver);
    Run("/f\"c:\\menus\\LAST.tkm\"", CommandOrigin::HandedOver);
    // Only the first run loads; the later runs show just title and caption before their own calls,
    // so the "notes.txt" entry is not lost when the same file is named again.
    EXPECT_THAT(calls, ElementsAre("title Tovrin Kits 1.0", "caption Tovrin Kits 1.0", "open C:\\Menus\\Last.tkm",
                                   "title Tovrin Kits 1.0", "caption Tovrin Kits 1.0", "add to menu", "views M1",
                                   "pump", "show", "title Tovrin Kits 1.0", "caption Tovrin Kits 1.0"));
    EXPECT_EQ(gMenuItems->Count(), 1u);
    // Another file is opened as always (OpenMenuFile asks about the changes).
    calls.clear();
    // A different file is opened even on a handed-over text; any question about changes belongs to
    // OpenMenuFile, which the fake does not model.
    Run("/f\"C:\\Menus\\Work.tkm\"", CommandOrigin::HandedOver);
    EXPECT_EQ(calls.back(), "open C:\\Menus\\Work.tkm");
}

// The start-up call builds the views as the load step has them; a handed-over text that starts
// an empty menu over a named document asks first.
TEST_F(ParseCommandTest, OnlyTheStartUpDropsChangesWithoutAQuestion) {
    // A named document but no LastOpen means the load would start empty over it.
    document.current = "C:\\Named.tkm";  // saved under a name this session; no LastOpen yet
    Run("", CommandOrigin::HandedOver);
    // A handed-over text asks before starting empty over the named document.
    EXPECT_EQ(calls.back(), "empty, asking");
    calls.clear();
    Run("", CommandOrigin::OwnText);
    // The start-up call starts empty without asking.
    EXPECT_EQ(calls.back(), "empty");
    calls.clear();
    fs.files["C:\\Menus\\Last.tkm"] = "";
    store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Menus\\Last.tkm");
    document.current = "C:\\Menus\\Last.tkm";
    Run("", CommandOrigin::OwnText);
    // At start, a LastOpen file that is already open is still opened, so the views are built from
    // it; this differs from the handed-over case.
    EXPECT_EQ(calls.back(), "open C:\\Menus\\Last.tkm") << "at start the views are built from the file";
}

// --- the second hand-over channel ---------------------------------------------------------------

// The switches come afresh from the store with every text, the program's own and each handed
// over, whatever the form.
TEST_F(ParseCommandTest, EveryCommandTextReadsTheShellSwitchesAgain) {
    store.WriteSetting("TovrinKits", "Settings", "Startup", "1");
    store.WriteSetting("TovrinKits", "Settings", "ShowinFE", "True");
    Run("");
    // Startup "1" and ShowinFE "True" appear as the first, second and fourth values.
    EXPECT_EQ(switches, (shell::ShellSwitches{true, "1", false, true}));

    store.WriteSetting("Tovrinkits", "Settings", "Startup", "0");
    store.WriteSetting("Tovrinkits", "Settings", "ShowinIE", "-1");
    // Changing Startup to "0" turns the first two values into false and "0", and ShowinIE "-1"
    // turns the third true, even though this text names a file that is not there.
    Run("/f\"C:\\Gone.tkm\"", CommandOrigin::HandedOver);
    EXPECT_EQ(switches, (shell::ShellSwitches{false, "0", true, true}));

    store.WriteSetting("TovrinKits", "Settings", "ShowinFE", "no");
    // ShowinFE "no" turns the fourth value false on an "sm" text, which neither loads nor adds.
    Run("sm", CommandOrigin::HandedOver);
    EXPECT_EQ(switches, (shell::ShellSwitches{false, "0", true, false}));
}

TEST_F(ParseCommandTest, AnotherCopysMarkedWindowTakesTheCommandAndThisCopyEnds) {
    // 0x5000 is 20480 in decimal: a marked window (marker 1) in process 20, which is not this
    // copy's process 10, so it counts as another copy.
    windows.windows[0x5000] = {1, 20};
    store.WriteSetting("Tovrinkits", "Settings", "WinHandle", "20480");
    Run("ie^Start page^about:blank");
    // The text is sent to the other copy and this copy ends, before it sets a title or loads
    // anything.
    EXPECT_THAT(calls, ElementsAre("send 20480", "end handed off"));
    // The text stays in the store for the other copy's receiver, and WinHandle is left pointing at
    // that copy.
    EXPECT_EQ(Setting("Command"), "ie^Start page^about:blank") << "left for the other copy";
    EXPECT_EQ(Setting("WinHandle"), "20480") << "still the other copy's";
    // A started copy with a path of its own hands it over the same way; "sm^" never goes.
    calls.clear();
    ownText = "C:\\Projects";
    Run(ownText);
    EXPECT_THAT(calls, ElementsAre("send 20480", "end handed off"));
    calls.clear();
    ownText = "sm^x";
    // An "sm^" text is carried out here even with another copy found.
    Run(ownText);
    EXPECT_THAT(AfterLoad(), ElementsAre("hide, timer"));
}

TEST_F(ParseCommandTest, NoHandOverToThisWindowAStaleHandleOrAnotherProgram) {
    // 0x6000 (24576) has no marker.
    windows.windows[0x6000] = {0, 20};  // another program's window
    // 0x7000 (28672) is marked but in process 10, this copy's own.
    windows.windows[0x7000] = {1, 10};  // marked, but this process's own
    // 0x8000 (32768) has a marker that is not 1.
    windows.windows[0x8000] = {2, 20};  // a marker of another value
    // None of these names another copy: empty, this window (107188), a window not in this test's
    // map (20480), the three windows above, 0, text that is not a number, a negative number, and a
    // number too big for a handle.
    for (const std::string& stored : std::vector<std::string>{"", "107188", "20480", "24576", "28672", "32768", "0", "x", "12x",
                                     "-107188", "99999999999999999999999"}) {
        SCOPED_TRACE(stored);
        calls.clear();
        CreateMenuItems();
        store.values.clear();
        store.WriteSetting("Tovrinkits", "Settings", "WinHandle", stored);
        Run("ie^Start page^about:blank", CommandOrigin::HandedOver);
        EXPECT_THAT(calls, ::testing::Not(::testing::Contains(::testing::StartsWith("send"))));
        EXPECT_EQ(gMenuItems->Count(), 1u) << "the text runs here";
        // After any refused handle, this copy stores its own window number in WinHandle.
        EXPECT_EQ(Setting("WinHandle"), "107188");
    }
}

TEST_F(ParseCommandTest, AFailedSendIsReportedAndTheCommandRunsHere) {
    windows.windows[0x5000] = {1, 20};
    // A non-empty return from the send counts as a failure.
    windows.sendFailure = "The other copy does not answer.";
    store.WriteSetting("Tovrinkits", "Settings", "WinHandle", "20480");
    Run("ie^Start page^about:blank", CommandOrigin::HandedOver);
    EXPECT_THAT(calls, ::testing::Contains("failure The other copy does not answer."));
    EXPECT_THAT(calls, ::testing::Not(::testing::Contains("end handed off")));
    // After the failure the text is carried out here, so the entry is added once.
    EXPECT_EQ(gMenuItems->Count(), 1u);
}

TEST(IsOtherRunningCopy, NeedsAWholeNumberThatNamesAMarkedWindowOfAnotherProcess) {
    // Handle 5 is marked, 6 exists without a marker, 7 does not exist, and 9 is this copy's
    // window; every window is in process 2, never the own process 1.
    struct Windows : HandOverWindows {
        bool WindowExists(std::uintptr_t h) const override { return h == 5 || h == 6; }
        std::uintptr_t MarkerValue(std::uintptr_t h) const override { return h == 5 ? 1 : 0; }
        std::uint32_t ProcessOf(std::uintptr_t) const override { return 2; }
        std::uint32_t OwnProcess() const override { return 1; }
        std::uintptr_t OwnWindow() const override { return 9; }
        std::string SendAddToMenu(std::uintptr_t) override { return {}; }
        void ShowFailure(std::string_view) override {}
        void EndHandedOff() override {}
    } windows;
    EXPECT_TRUE(IsOtherRunningCopy("5", windows));
    EXPECT_FALSE(IsOtherRunningCopy("6", windows)) << "no marker";
    EXPECT_FALSE(IsOtherRunningCopy("7", windows)) << "gone";
    EXPECT_FALSE(IsOtherRunningCopy("9", windows)) << "this window";
    // The handle text must be a whole number with no surrounding spaces.
    EXPECT_FALSE(IsOtherRunningCopy(" 5", windows));
    EXPECT_FALSE(IsOtherRunningCopy("5 ", windows));
    EXPECT_FALSE(IsOtherRunningCopy("", windows));
}

// --- cmdAddToMenu_Click on its own --------------------------------------------------------------

TEST_F(ParseCommandTest, TheReceiverDoesNothingWithoutACommandAndTakesEachOnce) {
    // With no "Command" stored, the receiver makes no call at all.
    AddToMenuClick(store, fs, gMenuItems.get(), target);
    EXPECT_THAT(calls, IsEmpty());
    store.WriteSetting("Tovrinkits", "Settings", "Command", "sm^");
    // The second call finds the command already emptied and does nothing, so the calls show a
    // single entry.
    AddToMenuClick(store, fs, gMenuItems.get(), target);
    AddToMenuClick(store, fs, gMenuItems.get(), target);  // the button's focus, then its click
    EXPECT_THAT(calls, ElementsAre("views M1", "pump", "show"));
    ASSERT_TRUE(OnlyEntry());
    // Through the receiver alone "sm^" is no special form: it adds an entry with empty caption and
    // path and kind 0.
    EXPECT_EQ(OnlyEntry()->Caption, "");
    EXPECT_EQ(OnlyEntry()->FilePath, "");
    EXPECT_EQ(OnlyEntry()->FileType, 0);
}

TEST_F(ParseCommandTest, TheReceiverReportsACollectionThatRefusesTheEntry) {
    store.WriteSetting("Tovrinkits", "Settings", "Command", "notes.txt");
    // A null collection cannot take the entry, and the receiver reports a failure instead.
    AddToMenuClick(store, fs, nullptr, target);
    EXPECT_THAT(calls, ElementsAre(::testing::StartsWith("failure ")));
    // An entry with the key the new one gets already stored (a file with ids out of step).
    auto clash = std::make_shared<clsMenuItem>();
    // The clash takes the key "M1" with id 0, so the next free id gives the new entry the key that
    // is already stored.
    clash->Menu_ID = 0;
    clash->Menu_Key = "M1";
    ASSERT_TRUE(gMenuItems->AddMenu(clash));
    calls.clear();
    store.WriteSetting("Tovrinkits", "Settings", "Command", "notes.txt");
    AddToMenuClick(store, fs, gMenuItems.get(), target);
    EXPECT_THAT(calls, ElementsAre(::testing::StartsWith("failure ")));
    // The refused entry leaves only the clash in the collection.
    EXPECT_EQ(gMenuItems->Count(), 1u);
}
