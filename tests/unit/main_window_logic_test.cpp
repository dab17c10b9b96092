// What the main window decides without the window system: its commands, the first-run tasks,
// the shut-down sequence and renaming in the tree.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/editor_commands.h"
#include "editor/first_run.h"
#include "editor/main_window_resources.h"
#include "editor/menu_views.h"
#include "editor/rename_in_place.h"
#include "editor/window_lifecycle.h"
#include "model/menu_items.h"
#include "unit/fakes.h"
#include "unit/views_fixture.h"
#include "unit/picture_fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each IDM_ number maps to its command key. 0, IDM_NEW - 1 and IDM_PIN + 1 all give an empty key,
// so numbers just outside those ends name no command.
TEST(EditorCommands, EveryMenuKeyAndToolbarNumberNamesItsCommandKey) {
    struct Case {
        int id;
        std::string_view key;
    };
    const Case cases[] = {
        {IDM_NEW, "new"},           {IDM_OPEN, "open"},         {IDM_SAVE, "save"},
        {IDM_SAVEAS, "saveas"},     {IDM_EXIT, "exit"},         {IDM_ADDITEM, "additem"},
        {IDM_EDITITEM, "edititem"}, {IDM_REMOVEITEM, "removeitem"}, {IDM_SETTINGS, "settings"},
        {IDM_PIN, "pinup"},         {IDM_HELP, "help"},         {IDM_FORUMS, "forums"},
        {0, ""},                    {IDM_NEW - 1, ""},          {IDM_PIN + 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandKeyForId(c.id), c.key) << c.id;
}

// A button with an empty key is a separator and is written "|"; any other button is written
// "key:picture". Toolbar keys can differ from command keys ("newmenu", "PinUp"), yet every real
// button's commandId must still map to a non-empty command key. Index 14 is the last button, the
// pin, whose command key is kPinToggleKey.
TEST(EditorCommands, TheToolbarHoldsEightButtonsWithASeparatorBetweenEach) {
    std::vector<std::string> layout;
    for (const ToolbarButton& button : ToolbarButtons()) {
        layout.push_back(button.key.empty() ? "|" : std::string(button.key) + ":" + std::to_string(button.picture));
        if (!button.key.empty()) {
            EXPECT_FALSE(CommandKeyForId(button.commandId).empty()) << button.key;
        }
    }
    EXPECT_THAT(layout, ElementsAre("newmenu:1", "|", "open:2", "|", "save:3", "|", "additem:4", "|", "edititem:5",
                                    "|", "removeitem:6", "|", "settings:7", "|", "PinUp:9"));
    EXPECT_EQ(CommandKeyForId(ToolbarButtons()[14].commandId), kPinToggleKey);
}

// --- first-run tasks ------------------------------------------------------------------------

namespace {

// Values are held under "path|name", and reading a missing value yields an empty string. Each call
// is logged in order, but start-up entries are only logged, not kept.
struct FakeFirstRunRegistry : FirstRunRegistry {
    std::map<std::string, std::string> values;  // "path|name"
    std::vector<std::string> calls;

    std::string ReadRegString(std::string_view path, std::string_view name) override {
        calls.push_back("read " + std::string(name));
        auto found = values.find(std::string(path) + "|" + std::string(name));
        return found == values.end() ? std::string() : found->second;
    }
    void WriteRegString(std::string_view path, std::string_view name, std::string_view text) override {
        calls.push_back("write " + std::string(name) + "=" + std::string(text));
        values[std::string(path) + "|" + std::string(name)] = std::string(text);
    }
    void SetStartupEntry(std::string_view command, std::string_view action) override {
        calls.push_back("startup " + std::string(action) + " " + std::string(command));
    }
};

}  // namespace

// When FirstLoad is "True" the tasks run in a set order: add a start-up entry for the quoted
// executable in the given folder with /m, call the pin-down callback, then write FirstLoad as
// "False". WinOnTop is also stored as "True", and the call returns true.
TEST(FirstRun, TrueAddsTheStartUpEntryPutsThePinDownAndIsWrittenFalse) {
    FakeFirstRunRegistry registry;
    FakeSettingsStore store;
    registry.values["HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings|FirstLoad"] = "True";
    std::vector<std::string>& calls = registry.calls;
    const bool ran = RunFirstRunTasks(registry, store, "C:\\Program Files\\Tovrin Kits",
                                      [&] { calls.push_back("pin down"); });
    EXPECT_TRUE(ran);
    EXPECT_THAT(calls, ElementsAre("read FirstLoad", "startup Add \"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" /m",
                                   "pin down", "write FirstLoad=False"));
    EXPECT_EQ(store.ReadSetting("Tovrinkits", "Settings", "WinOnTop", "-"), "True");
    // The next start finds "False": nothing runs again.
    calls.clear();
    // The second call reads "False", does nothing more and returns false.
    EXPECT_FALSE(RunFirstRunTasks(registry, store, "C:\\x", [&] { calls.push_back("pin down"); }));
    EXPECT_THAT(calls, ElementsAre("read FirstLoad"));
}

// The match is exact and case-sensitive, with no trimming. For every value here, one read is the
// only call: nothing is pinned, written or stored, and the result is false.
TEST(FirstRun, AnythingButExactlyTrueRunsNothing) {
    for (const char* value : {"true", "TRUE", "True ", "1", "", "False"}) {
        FakeFirstRunRegistry registry;
        FakeSettingsStore store;
        registry.values["HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings|FirstLoad"] = value;
        bool pinned = false;
        EXPECT_FALSE(RunFirstRunTasks(registry, store, "C:\\x", [&] { pinned = true; })) << value;
        EXPECT_THAT(registry.calls, ElementsAre("read FirstLoad")) << value;
        EXPECT_FALSE(pinned);
        EXPECT_THAT(store.values, IsEmpty());
    }
}

// --- the shut-down sequence -----------------------------------------------------------------

namespace {

// Logs each unload step. The save and collection-release steps also log WinHandle as stored at
// that moment, which shows where Unload changes it. store must be set before Unload runs.
struct RecordingUnloadSteps : UnloadSteps {
    std::vector<std::string> calls;
    FakeSettingsStore* store = nullptr;
    void CloseHelpWindows() override { calls.push_back("close help"); }
    void DetachHandOff() override { calls.push_back("detach"); }
    void SaveDocumentOnExit() override {
        calls.push_back("save, WinHandle " + store->ReadSetting("Tovrinkits", "Settings", "WinHandle", "-"));
    }
    void ReleaseCollection() override {
        calls.push_back("release collection, WinHandle " +
                        store->ReadSetting("Tovrinkits", "Settings", "WinHandle", "-"));
    }
    void ReleaseLauncherMenu() override { calls.push_back("release menu"); }
    void DestroyWindow() override { calls.push_back("destroy"); }
};

}  // namespace

// A normal unload runs help, detach, save, release collection, release menu and destroy, in that
// order. WinHandle still reads 4242 at the save but is empty by the collection release, so it is
// cleared between those two steps. The Unloader remembers that it ran: a second call returns false
// and calls no step.
TEST(Unload, SavesThenForgetsTheHandleThenReleasesAndEndsOnce) {
    FakeSettingsStore store;
    store.WriteSetting("Tovrinkits", "Settings", "WinHandle", "4242");
    RecordingUnloadSteps steps;
    steps.store = &store;
    Unloader unloader;
    EXPECT_TRUE(unloader.Unload(steps, store, false));
    EXPECT_THAT(steps.calls, ElementsAre("close help", "detach", "save, WinHandle 4242", "release collection, WinHandle ",
                                         "release menu", "destroy"));
    // The end of the session after a close, or a second close: nothing runs again.
    steps.calls.clear();
    EXPECT_FALSE(unloader.Unload(steps, store, false));
    EXPECT_THAT(steps.calls, IsEmpty());
}

// When the third argument is true the save step is left out, and WinHandle still reads 4242 when
// the collection is released.
TEST(Unload, ACopyThatHandedItsCommandOverSavesNothingAndKeepsTheHandle) {
    FakeSettingsStore store;
    store.WriteSetting("Tovrinkits", "Settings", "WinHandle", "4242");
    RecordingUnloadSteps steps;
    steps.store = &store;
    Unloader unloader;
    unloader.Unload(steps, store, true);
    EXPECT_THAT(steps.calls,
                ElementsAre("close help", "detach", "release collection, WinHandle 4242", "release menu", "destroy"));
}

// --- renaming in the tree -------------------------------------------------------------------

namespace {

// Builds the launcher menu, adds entries M1 and M2 under M0 to the global gMenuItems, builds the
// views and clears IsDirty, so each test sees only its own changes. TearDown resets the global so
// that no state carries over to the next test.
struct RenameTest : ::testing::Test, FakeViews {

    void SetUp() override {
        CreateMenuItems();
        views.BuildLauncherMenu();
        for (int id : {1, 2}) {
            auto entry = std::make_shared<clsMenuItem>();
            entry->Menu_ID = id;
            entry->Menu_Key = "M" + std::to_string(id);
            entry->Parant_Menu = "M0";
            entry->Caption = "Entry " + std::to_string(id);
            entry->FilePath = "C:\\target";
            ASSERT_TRUE(gMenuItems->AddMenu(entry));
        }
        views.BuildViews();
        document.IsDirty = false;
    }
    void TearDown() override { gMenuItems.reset(); }

    // Reads the caption that the launcher menu shows for a key, to check that a rename reaches the
    // menu as well as the collection.
    std::string MenuCaption(const std::string& key) {
        PopupMenu& menu = *views.LauncherMenu();
        return menu.Item(menu.IndexForKey(key))->caption;
    }
};

}  // namespace

// Empty text, or text equal to the current caption, returns false and leaves the caption and the
// dirty flag untouched. kNoNode also returns false.
TEST_F(RenameTest, EmptyTextOrTheSameTextTurnsTheLabelBackAndChangesNothing) {
    for (const char* text : {"", "Entry 1"}) {
        EXPECT_FALSE(RenameInPlace(views, tree.Find("M1"), text)) << '"' << text << '"';
        EXPECT_FALSE(document.IsDirty);
        EXPECT_EQ(gMenuItems->MenuItem("M1")->Caption, "Entry 1");
    }
    EXPECT_FALSE(RenameInPlace(views, kNoNode, "Other"));
}

// The rename keeps M1's place in the collection order and updates the launcher menu caption too.
TEST_F(RenameTest, ANewTextRenamesTheEntryInItsPlaceAndChangesTheDocument) {
    EXPECT_TRUE(RenameInPlace(views, tree.Find("M1"), "entry 1"));  // a change of letter case is a change
    EXPECT_TRUE(document.IsDirty);
    EXPECT_EQ(gMenuItems->MenuItem("M1")->Caption, "entry 1");
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M2"));
    EXPECT_EQ(MenuCaption("M1"), "entry 1");
}

// M0 has no item in the collection, yet renaming its node returns true and marks the document
// changed.
TEST_F(RenameTest, TheRootHasNoEntryButItsNewLabelStillChangesTheDocument) {
    EXPECT_TRUE(RenameInPlace(views, tree.Find("M0"), "My Menus"));
    EXPECT_TRUE(document.IsDirty);
    EXPECT_EQ(gMenuItems->MenuItem("M0"), nullptr);
}
