/*
 * Tests the dispatcher that turns a clicked launcher-menu item into a command or into opening an
 * entry. Recording fakes for the window, its placement, the document, the shell and the dialogs
 * all append to one shared log, so each test checks the exact order of side effects. The fixture
 * builds the menu views over the global menu items, with a current file set and the document
 * clean. Store adds an entry, and Show rebuilds the views, selects a node and clears the log
 * before the click. The tests cover the command table, case of keys, entries keyed like commands,
 * the keep-on-top dialog bracket and removal of whole branches from every view.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/dispatcher.h"
#include "editor/menu_views.h"
#include "unit/fakes.h"
#include "unit/picture_fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Log = std::vector<std::string>;

// Reports a fixed placement and screen size, and logs each band change and placement with its
// pixel origin so the bracket tests can see where the window was put.
class RecordingPlacement final : public PlacementWindow {
public:
    explicit RecordingPlacement(Log& log) : log_(log) {}
    // Left 1500 and top 1200 are the values behind the 100,80 pixel origin in the bracket log, and
    // 1500 is also what the bracket saves as Left.
    Placement Current() const override { return {1500, 1200, 6000, 7000}; }
    Extent Screen() const override { return {19200, 14400}; }
    bool IsMaximised() const override { return false; }
    bool TitleBarOnAScreen(const PixelRect&) const override { return true; }
    void ChangeBand(bool topmost) override { log_.push_back(topmost ? "band top" : "band normal"); }
    void PlaceInBand(bool topmost, const PixelRect& pixels) override {
        log_.push_back(std::string(topmost ? "place top " : "place normal ") + std::to_string(pixels.x) + "," +
                       std::to_string(pixels.y));
    }
    void Move(const PixelRect&) override { log_.push_back("move"); }
    void Show() override { log_.push_back("placement show"); }
    void Hide() override { log_.push_back("placement hide"); }
    void Restore() override { log_.push_back("placement restore"); }

private:
    Log& log_;
};

// The flags are public so tests set keep-on-top and dialog state directly; handedOff starts true
// so exit's change to false shows in the field as well as in the log.
class RecordingWindow final : public DispatchWindow {
public:
    explicit RecordingWindow(Log& log) : log_(log), placement_(log) {}
    bool keepOnTop = false, dialogOpen = false, handedOff = true;

    bool KeepOnTop() const override { return keepOnTop; }
    bool DialogOpen() const override { return dialogOpen; }
    // Logging here shows where the dispatcher marks a dialog closed relative to the placement
    // calls around it.
    void SetDialogOpen(bool open) override {
        dialogOpen = open;
        log_.push_back(open ? "dialog open" : "dialog closed");
    }
    void SetHandedOff(bool value) override {
        handedOff = value;
        log_.push_back(value ? "handed off" : "not handed off");
    }
    void ShowWindowAsIs() override { log_.push_back("as is"); }
    void ShowWindowNormal() override { log_.push_back("normal"); }
    void ShowOwn() override { log_.push_back("own show"); }
    void RestoreWindow() override { log_.push_back("restore"); }
    void UnloadWindow() override { log_.push_back("unload"); }
    PlacementWindow& PlacementOfWindow() override { return placement_; }

private:
    Log& log_;
    RecordingPlacement placement_;
};

class RecordingDocument final : public DispatchDocument {
public:
    explicit RecordingDocument(Log& log) : log_(log) {}
    void NewMenuDocument() override { log_.push_back("new document"); }
    void OpenMenuFile(const std::string& path) override { log_.push_back("open file '" + path + "'"); }
    void SaveMenuFile(const std::string& path, bool saveAs) override {
        log_.push_back("save file '" + path + "'" + (saveAs ? " as" : ""));
    }
    std::string ProgramTitle() const override { return "Tovrin Kits 1.0"; }

private:
    Log& log_;
};

class RecordingShell final : public Shell {
public:
    explicit RecordingShell(Log& log) : log_(log) {}
    void Open(std::string_view path, std::string_view verb, int showCommand) override {
        log_.push_back("shell " + std::string(verb) + " " + std::string(path) + " " + std::to_string(showCommand));
    }

private:
    Log& log_;
};

// Dialogs that record what is done with them; the item dialog's LoadItem answers `entryFound`.
class RecordingDialogs final : public DialogLauncher {
public:
    // Setting available to false makes both factories return null, which the commands must treat
    // as nothing to do.
    explicit RecordingDialogs(Log& log, RecordingWindow& window) : log_(log), window_(window) {}
    bool available = true;
    bool entryFound = true;

    std::unique_ptr<ItemDialog> NewItemDialog() override {
        if (!available) return nullptr;
        return std::make_unique<Item>(*this);
    }
    std::unique_ptr<SettingsDialog> NewSettingsDialog() override {
        if (!available) return nullptr;
        return std::make_unique<Settings>(log_);
    }

private:
    // The dialog logs through a reference to its owner and sets the owner's window flag, so it
    // must not outlive the fixture.
    struct Item final : ItemDialog {
        explicit Item(RecordingDialogs& owner) : owner_(owner) {}
        void SetParentKey(std::string_view key) override { owner_.log_.push_back("parent " + std::string(key)); }
        bool LoadItem(std::string_view key) override {
            owner_.log_.push_back("load " + std::string(key));
            return owner_.entryFound;
        }
        void ShowModal() override {
            // The dialog sets DialogOpen while it is up.
            owner_.window_.dialogOpen = true;
            owner_.log_.push_back("item dialog");
        }
        void Hide() override { owner_.log_.push_back("hide dialog"); }
        RecordingDialogs& owner_;
    };
    struct Settings final : SettingsDialog {
        explicit Settings(Log& log) : log_(log) {}
        void ShowModal() override { log_.push_back("settings dialog"); }
        Log& log_;
    };
    Log& log_;
    RecordingWindow& window_;
};

// Members are constructed in declaration order, so fs and maker exist before resolver, the tree,
// image list and state before views, and every collaborator before the dispatcher that takes them.
struct DispatcherTest : ::testing::Test {
    Log log;
    FakeFileSystem fs;
    FakePictureMaker maker;
    EntryPictureResolver resolver{fs, maker};
    TreeModel tree;
    std::shared_ptr<ImageList> images = std::make_shared<ImageList>();
    DocumentState state;
    MenuViews views{tree, images, state};
    RecordingWindow window{log};
    RecordingDocument document{log};
    FakeSettingsStore settings;
    FakePrompts prompts;
    RecordingShell shell{log};
    RecordingDialogs dialogs{log, window};
    Dispatcher dispatcher{views, window, document, settings, prompts, shell, dialogs};

    // The current file is set so save has a path to log, and IsDirty starts false so removal tests
    // can see whether a command changed the document.
    void SetUp() override {
        CreateMenuItems();
        views.SetPictureResolver(&resolver);
        views.BuildViews();
        state.CurrentFile = "C:\\menus\\Work.tkm";
        state.IsDirty = false;
    }

    MenuItemPtr Store(const std::string& key, int id, const std::string& parent, const std::string& caption = {}) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = key;
        entry->Parant_Menu = parent;
        entry->Caption = caption.empty() ? "Entry " + key : caption;
        entry->FilePath = "C:\\targets\\" + key;
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        return entry;
    }
    // Stores and shows the entries, then leaves the document unchanged with `selected` chosen.
    void Show(const std::string& selected = "M0") {
        views.BuildViews();
        tree.Select(tree.Find(selected));
        state.IsDirty = false;
        log.clear();
    }
    PopupMenu& Menu() { return *views.LauncherMenu(); }
    // Fixed items and entries are looked up separately, so a click can reach an entry whose key
    // equals a command's.
    void Click(const std::string& fixedKey) { dispatcher.mPopUp_Click(Menu().IndexForKey(fixedKey)); }
    void ClickEntry(const std::string& key) { dispatcher.mPopUp_Click(Menu().IndexForEntryKey(key)); }
};

// ---- The table of commands ----

struct TableCase {
    const char* key;
    Log expected;
};

class DispatchTable : public DispatcherTest, public ::testing::WithParamInterface<TableCase> {};

// M1 is selected so commands that need a non-root selection have one; an exact log match means any
// extra side effect fails the case.
TEST_P(DispatchTable, EachCommandKeyRunsItsCommand) {
    Store("M1", 1, "M0");
    Show("M1");
    Click(GetParam().key);
    EXPECT_EQ(log, GetParam().expected);
}

// The generator names each case after its key, so every key here must be a valid test name.
INSTANTIATE_TEST_SUITE_P(
    FixedItems, DispatchTable,
    ::testing::Values(
        TableCase{"closemenu", {}},
        TableCase{"additem", {"parent M1", "own show", "item dialog", "hide dialog", "dialog closed"}},
        TableCase{"edititem", {"load M1", "item dialog", "dialog closed"}},
        TableCase{"new", {"new document"}},
        TableCase{"open", {"open file ''"}},
        TableCase{"save", {"save file 'C:\\menus\\Work.tkm'"}},
        TableCase{"saveas", {"save file '' as"}},
        TableCase{"settings", {"settings dialog"}},
        TableCase{"show", {"as is", "normal", "own show", "restore"}},
        TableCase{"exit", {"not handed off", "unload"}},
        // Separators are items too; their keys name no command and no entry.
        TableCase{"sep1", {}}, TableCase{"M0SEP", {}}),
    [](const auto& info) { return std::string(info.param.key); });

// Answering no keeps this test to the prompt; the question quotes the entry's caption and the
// program title.
TEST_F(DispatcherTest, RemoveItemAsksAboutTheSelectedEntry) {
    Store("M1", 1, "M0", "Alpha");
    Show("M1");
    prompts.answer = false;
    Click("removeitem");
    EXPECT_THAT(prompts.shown, ElementsAre(FakePrompts::Shown{"question", "Are you sure to want delete the menu item 'Alpha'?",
                                                              "Tovrin Kits 1.0"}));
}

// Items added with mixed-case keys still reach save and exit, and exit clears the handed-off flag
// as well as logging it.
TEST_F(DispatcherTest, KeysAreComparedInLowerCase) {
    Show();
    Menu().AddMenuItem("Save", "", 0, 0, -1, false, true, "SAVE");
    Menu().AddMenuItem("Exit", "", 0, 0, -1, false, true, "eXiT");
    Click("SAVE");
    Click("eXiT");
    EXPECT_THAT(log, ElementsAre("save file 'C:\\menus\\Work.tkm'", "not handed off", "unload"));
    EXPECT_FALSE(window.handedOff);
}

TEST_F(DispatcherTest, AnEntryOpensItsTargetWithTheShell) {
    Store("M7", 7, "M0");
    Show();
    ClickEntry("M7");
    EXPECT_THAT(log, ElementsAre("shell open C:\\targets\\M7 1"));
}

// The lower-case "m7" matches no command, is upper-cased and then finds entry M7.
TEST_F(DispatcherTest, AnyOtherKeyIsTakenAsAnEntryKeyInUpperCase) {
    Store("M7", 7, "M0");
    Show();
    Menu().AddMenuItem("seven", "", 0, 0, -1, false, true, "m7");
    Click("m7");
    EXPECT_THAT(log, ElementsAre("shell open C:\\targets\\M7 1"));
}

// Index 0, an index far past the end and a key passed straight to RunKey that names nothing all
// leave the log empty.
TEST_F(DispatcherTest, AKeyWithoutEntryDoesNothing) {
    Show();
    Menu().AddMenuItem("gone", "", 0, 0, -1, false, true, "M99");
    Click("M99");
    dispatcher.mPopUp_Click(0);
    dispatcher.mPopUp_Click(100000);
    dispatcher.RunKey("nothing");
    EXPECT_THAT(log, IsEmpty());
}

// A hand-edited file may key an entry like a command: choosing the entry opens it, and the fixed
// item of the same key keeps its command.
TEST_F(DispatcherTest, AnEntryKeyedLikeACommandOpensInsteadOfRunning) {
    for (const char* key : {"exit", "show", "new", "removeitem", "closemenu"}) {
        SCOPED_TRACE(key);
        CreateMenuItems();
        Store(key, 1, "M0");
        Show(key);
        ClickEntry(key);
        EXPECT_THAT(log, ElementsAre("shell open C:\\targets\\" + std::string(key) + " 1"));
        EXPECT_THAT(prompts.shown, IsEmpty());
    }
    log.clear();
    // After the loop, running "exit" by key still reaches the command, because the clicks above
    // went through entry indices.
    dispatcher.RunKey("exit");
    EXPECT_THAT(log, ElementsAre("not handed off", "unload"));
}

// Both pages log an empty verb and show command 9.
TEST_F(DispatcherTest, HelpPagesOpenWithTheDefaultVerbRestored) {
    dispatcher.ShellOpen(kHelpPageAddress);
    dispatcher.ShellOpen(kForumPageAddress);
    EXPECT_THAT(log, ElementsAre("shell  https://tovrinkits.example/help 9", "shell  https://tovrinkits.example/forum 9"));
}

// ---- Showing the window ----

TEST_F(DispatcherTest, ShowDoesNothingWhileADialogIsOpen) {
    // With a dialog already open, show logs nothing at all, not even the restore.
    Show();
    window.dialogOpen = true;
    Click("show");
    EXPECT_THAT(log, IsEmpty());
}

// ---- The dialogs and their bracket ----

struct BracketCase {
    const char* key;
    Log expected;
};

class DialogBracket : public DispatcherTest, public ::testing::WithParamInterface<BracketCase> {};

// 1500 and 1200 twips are 100 and 80 pixels.
TEST_P(DialogBracket, KeepOnTopTakesTheWindowOffTheTopWhileTheDialogIsUp) {
    Store("M1", 1, "M0");
    Show("M1");
    // With keep-on-top on, the window is placed in the normal band before the dialog and back on
    // top after it.
    window.keepOnTop = true;
    Click(GetParam().key);
    EXPECT_EQ(log, GetParam().expected);
    EXPECT_EQ(settings.ReadSetting("Tovrinkits", "WinPos", "Left", ""), "1500");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogBracket,
    ::testing::Values(BracketCase{"additem",
                                  {"parent M1", "place normal 100,80", "own show", "item dialog", "hide dialog",
                                   "dialog closed", "place top 100,80"}},
                      BracketCase{"edititem",
                                  {"load M1", "place normal 100,80", "item dialog", "dialog closed", "place top 100,80"}},
                      BracketCase{"settings", {"place normal 100,80", "settings dialog", "place top 100,80"}}),
    [](const auto& info) { return std::string(info.param.key); });

// Without keep-on-top no line mentions a placement and no setting is written, not even the saved
// position.
TEST_F(DispatcherTest, WithoutKeepOnTopNoPlacementIsTouched) {
    Store("M1", 1, "M0");
    Show("M1");
    for (const char* key : {"additem", "edititem", "settings"}) Click(key);
    for (const std::string& line : log) EXPECT_EQ(line.find("place"), std::string::npos) << line;
    EXPECT_TRUE(settings.values.empty());
}

// With the root selected, add item takes it as parent. With no selection, add, edit and remove log
// nothing and ask nothing.
TEST_F(DispatcherTest, AddItemTakesTheRootAsParentAndNeedsASelection) {
    Store("M1", 1, "M0");
    Show("M0");
    Click("additem");
    EXPECT_THAT(log, ElementsAre("parent M0", "own show", "item dialog", "hide dialog", "dialog closed"));
    log.clear();
    tree.Select(kNoNode);
    Click("additem");
    Click("edititem");
    Click("removeitem");
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// Edit and remove ignore the root even under keep-on-top, so no bracket placement appears either.
TEST_F(DispatcherTest, TheRootCannotBeEditedOrRemoved) {
    Store("M1", 1, "M0");
    Show("M0");
    window.keepOnTop = true;
    Click("edititem");
    Click("removeitem");
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// When LoadItem answers false, the command stops before the first placement and never shows the
// dialog.
TEST_F(DispatcherTest, EditItemStopsWhenTheEntryIsMissing) {
    Store("M1", 1, "M0");
    Show("M1");
    window.keepOnTop = true;
    dialogs.entryFound = false;
    Click("edititem");
    EXPECT_THAT(log, ElementsAre("load M1"));
}

// Null dialogs stop the commands before any placement, so the bracket never starts.
TEST_F(DispatcherTest, WithoutDialogsTheCommandsDoNothing) {
    Store("M1", 1, "M0");
    Show("M1");
    window.keepOnTop = true;
    dialogs.available = false;
    for (const char* key : {"additem", "edititem", "settings"}) Click(key);
    EXPECT_THAT(log, IsEmpty());
}

// ---- Removing entries ----

struct Removal : DispatcherTest {
    // An entry is gone only when the store, the tree, the image list and the launcher menu have
    // all dropped it; index 0 here means the menu holds no item for the key.
    bool Gone(const std::string& key) {
        return !gMenuItems->MenuExists(key) && tree.Find(key) == kNoNode && !images->Exists(EntryImageKey(key)) &&
               Menu().IndexForEntryKey(key) == 0;
    }
    bool Kept(const std::string& key) {
        return gMenuItems->MenuExists(key) && tree.Find(key) != kNoNode && images->Exists(EntryImageKey(key)) &&
               Menu().IndexForEntryKey(key) != 0;
    }
};

// Removing M2 must take M3 and its child M4 as well as M5, and leave the sibling M1 alone.
TEST_F(Removal, ABranchGoesWithEveryViewAndTheMenuIsChanged) {
    Store("M1", 1, "M0");
    Store("M2", 2, "M0", "Two");
    Store("M3", 3, "M2");
    Store("M4", 4, "M3");
    Store("M5", 5, "M2");
    Show("M2");
    Click("removeitem");
    for (const char* key : {"M2", "M3", "M4", "M5"}) EXPECT_TRUE(Gone(key)) << key;
    EXPECT_TRUE(Kept("M1"));
    EXPECT_TRUE(state.IsDirty);
    // The tree keeps its root and M1.
    EXPECT_EQ(tree.Count(), 2);
    // The remaining item points at its own picture after the renumbering.
    const int picture = Menu().Item(Menu().IndexForEntryKey("M1"))->picture;
    // Menu picture numbers sit one below image list positions, so after renumbering M1's picture
    // plus one must point at M1's image.
    EXPECT_EQ(images->Get(images->At(picture + 1)).key, "M1");

    // A new entry that takes a removed entry's id shows its own picture, not the removed one's.
    const MenuItemPtr fresh = gMenuItems->NewMenu();
    ASSERT_TRUE(fresh);
    // NewMenu hands out the freed id 2, so the new entry's picture must come from its own image
    // and target, not a leftover.
    ASSERT_EQ(fresh->Menu_ID, 2);
    fresh->Menu_Key = "M2";
    fresh->Parant_Menu = "M0";
    fresh->Caption = "Fresh";
    fresh->FilePath = "C:\\fresh";
    fresh->Image = "C:\\fresh.bmp";
    ASSERT_TRUE(gMenuItems->AddMenu(fresh));
    views.AddMenu(fresh);
    ASSERT_TRUE(images->Exists("M2"));
    const ImageSource& source = images->Get(images->Find("M2")).source;
    EXPECT_EQ(source.picture, "C:\\fresh.bmp");
    EXPECT_EQ(source.target, "C:\\fresh");
}

TEST_F(Removal, NoLeavesEverythingAsItWas) {
    Store("M1", 1, "M0", "Alpha");
    Store("M2", 2, "M1");
    Show("M1");
    prompts.answer = false;
    Click("removeitem");
    EXPECT_TRUE(Kept("M1"));
    EXPECT_TRUE(Kept("M2"));
    EXPECT_FALSE(state.IsDirty);
}

// The entries keyed "open" and "tools" share keys with pictures that must outlast the removal of
// those entries.
TEST_F(Removal, AnEntryKeyedLikeAFixedPictureLeavesThatPicture) {
    Store("open", 1, "M0");
    Store("M2", 2, "open");
    Store("tools", 3, "M2");
    Show("open");
    Click("removeitem");
    for (const char* key : {"open", "M2", "tools"}) EXPECT_TRUE(Gone(key)) << key;
    EXPECT_TRUE(images->Exists("open"));
    EXPECT_TRUE(images->Exists("tools"));
    // The fixed items keep their pictures.
    EXPECT_EQ(Menu().Item(Menu().IndexForKey("open"))->picture, images->Position("open") - 1);
}

TEST_F(Removal, ABranchOfAnotherKeyIsFoundByKey) {
    Store("M1", 1, "M0");
    Store("M2", 2, "M1");
    Show();
    // An unknown key changes nothing; a known one takes its child too.
    dispatcher.RemoveEntryBranch("M9");
    EXPECT_TRUE(Kept("M1"));
    dispatcher.RemoveEntryBranch("M1");
    EXPECT_FALSE(gMenuItems->MenuExists("M1"));
    EXPECT_FALSE(gMenuItems->MenuExists("M2"));
    EXPECT_FALSE(images->Exists("M2"));
}

// A chain far deeper than the stack holds calls; removing its top takes the whole chain.
TEST_F(Removal, AHundredThousandDeepChainIsRemovedWithoutRecursion) {
    constexpr int kDepth = 100000;
    Store("M1", 1, "M0");
    for (int id = 2; id <= kDepth; ++id) Store("M" + std::to_string(id), id, "M" + std::to_string(id - 1));
    Store("M0x", kDepth + 1, "M0");
    Show("M1");
    Click("removeitem");
    // Only M0x stays in the store, while the tree also holds its root, so it counts 2.
    EXPECT_EQ(gMenuItems->Count(), 1u);
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_FALSE(images->Exists("M" + std::to_string(kDepth)));
    EXPECT_TRUE(Kept("M0x"));
}

}  // namespace
