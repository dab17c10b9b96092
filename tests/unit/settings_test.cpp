// The shell-integration switches: how a stored text becomes a switch, what the settings dialog
// shows, and what its OK stores and applies to the registry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/code_page.h"
#include "shell/settings.h"
#include "shell/shell_entries.h"
#include "unit/fakes.h"

using ::testing::IsEmpty;

namespace {

// ---- The switch rule -----------------------------------------------------------------------

TEST(SwitchValue, NumbersAndTruthWordsSwitchAndEverythingElseIsOff) {
    // Each case pairs a stored text with the state SwitchValue must give it, and the loop below
    // checks every case.
    struct Case {
        std::string text;
        bool on;
    };
    const Case cases[] = {
        // The words, in any letter case, with blanks around them.
        {"True", true}, {"TRUE", true}, {"tRuE", true}, {" True ", true}, {"\tfalse\t", false}, {"False", false},
        // Numbers: zero is off, any other value on, however it is written.
        {"1", true}, {"0", false}, {"-1", true}, {" 1", true}, {"1 ", true}, {"+2", true}, {"-0", false},
        {"0.0", false}, {"0.5", true}, {".5", true}, {"5.", true}, {"000", false}, {"1e3", true}, {"0e7", false},
        {"2E-5", true}, {"-1.25e+2", true},
        // Too large for any number type: still a number, and not zero.
        {"99999999999999999999999999999999", true}, {std::string(400, '9'), true},
        {"0." + std::string(400, '0') + "1", true}, {"1e99999", true}, {std::string(400, '0'), false},
        // Neither a number nor a truth word: off.
        {"", false}, {" ", false}, {"yes", false}, {"on", false}, {"Truex", false}, {"T rue", false},
        {"&H1", false}, {"1,000", false}, {"1 1", false}, {"1e", false}, {"e1", false}, {"--1", false},
        {"+", false}, {".", false}, {"1.2.3", false}, {"0x1", false}, {"٣", false},
        {std::string("1\0", 2), false}};
    // The text is printed between quotes so that blanks around it, as in " True ", show in a
    // failure message.
    for (const Case& c : cases) EXPECT_EQ(shell::SwitchValue(c.text), c.on) << '"' << c.text << '"';
}

// ---- Reading, showing and saving -------------------------------------------------------------

struct SettingsTest : ::testing::Test {
    FakeSettingsStore store;
    FakeRegistry registry;
    Windows1252 codePage;
    FakePrompts prompts;
    static inline const std::string kFolder = "C:\\Program Files\\Tovrin Kits";
    // Entries are written through the fake registry, so tests can check its keys and its call log
    // afterwards; kFolder is the folder the entry data is built from, as the expected Run, browser
    // and command values show.
    shell::ShellEntries entries{registry, codePage, prompts, kFolder};
    // Save hands these to SaveSettings, which updates them, and LoadSetting reads them in place of
    // a new reading of the store.
    shell::ShellSwitches switches;

    static inline const std::string kRun = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static inline const std::string kExplorer = "HKEY_CLASSES_ROOT\\Folder\\Shell\\Add To Tovrinkit";
    static inline const std::string kAddTo =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Add To Tovrinkit";
    static inline const std::string kMenu =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu";

    std::string Stored(const char* key) const { return store.ReadSetting("TovrinKits", "Settings", key, "<none>"); }
    // The three kinds of entries as they stand in the registry.
    struct Entries {
        bool startup, browser, explorer;
        bool operator==(const Entries&) const = default;
    };
    // Browser counts as present only when both MenuExt keys exist, and explorer only when the
    // command subkey below the verb key exists.
    Entries InRegistry() const {
        return {registry.Get(kRun, "TovrinKits").has_value(), registry.HasKey(kAddTo) && registry.HasKey(kMenu),
                registry.HasKey(kExplorer + "\\command")};
    }
    void Save(const shell::SettingsBoxes& boxes) { shell::SaveSettings(boxes, store, entries, kFolder, switches); }
};

// Lets gtest print an Entries value in a failed EXPECT_EQ.
std::ostream& operator<<(std::ostream& out, const SettingsTest::Entries& e) {
    return out << "{startup " << e.startup << ", browser " << e.browser << ", explorer " << e.explorer << "}";
}

TEST_F(SettingsTest, ReadSwitchesTakesTheStoredValuesAndTouchesNoEntry) {
    shell::ReadSwitches(store, switches);
    // The second field is the raw stored Startup text; empty means nothing was stored, which
    // LoadSetting treats differently from a stored "0".
    EXPECT_EQ(switches, (shell::ShellSwitches{false, "", false, false})) << "nothing stored: all off, never stored";

    // Written under "Tovrinkits": the store's application names ignore letter case.
    store.WriteSetting("Tovrinkits", "Settings", "Startup", "0");
    store.WriteSetting("TOVRINKITS", "settings", "ShowinIE", "True");
    store.WriteSetting("TovrinKits", "Settings", "ShowinFE", "-1");
    shell::ReadSwitches(store, switches);
    // "0" is off but its text is kept in the switches; "-1" is a nonzero number, so ShowinFE is
    // on.
    EXPECT_EQ(switches, (shell::ShellSwitches{false, "0", true, true}));

    store.WriteSetting("TovrinKits", "Settings", "Startup", " 1");
    // "maybe" is neither a number nor a truth word, so ShowinIE turns off; " 1" turns Startup on
    // and is kept with its blank.
    store.WriteSetting("TovrinKits", "Settings", "ShowinIE", "maybe");
    shell::ReadSwitches(store, switches);
    EXPECT_EQ(switches, (shell::ShellSwitches{true, " 1", false, true}));
    // Reading consults only the store, so the registry must log no call at all.
    EXPECT_THAT(registry.calls, IsEmpty());
}

TEST_F(SettingsTest, LoadSettingTicksTheStartupBoxForANewUserAndOtherwiseShowsTheSwitches) {
    struct Case {
        shell::ShellSwitches switches;
        shell::SettingsBoxes boxes;
    };
    // The switches are startup, stored startup text, browser and explorer; the boxes are startup,
    // browser and explorer. Only the first case ticks the startup box while its switch is off,
    // because its stored text is empty.
    const Case cases[] = {
        {{false, "", false, false}, {true, false, false}},    // never stored: ticked anyway
        {{false, "0", false, false}, {false, false, false}},  // stored off: clear
        {{false, "junk", true, false}, {false, true, false}}, // stored, unreadable: off
        {{true, "1", false, true}, {true, false, true}},
        {{true, "True", true, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::LoadSetting(c.switches), c.boxes) << "stored \"" << c.switches.StartupStored << '"';
    }
}

TEST_F(SettingsTest, ANewUsersOkStoresOneZeroZeroAddsTheStartupEntryAndRemovesTheOthers) {
    // Entries from an earlier install, to see them go.
    entries.SetBrowserEntries("add");
    entries.SetExplorerCommand("add");
    shell::ReadSwitches(store, switches);
    const shell::SettingsBoxes shown = shell::LoadSetting(switches);
    // The store is empty, so the startup box is ticked as for a new user in the LoadSetting cases.
    ASSERT_EQ(shown, (shell::SettingsBoxes{true, false, false}));

    // Clearing the log leaves only the calls made by Save for the order checks below.
    registry.calls.clear();
    Save(shown);
    EXPECT_EQ(Stored("Startup"), "1");
    EXPECT_EQ(Stored("ShowinIE"), "0");
    EXPECT_EQ(Stored("ShowinFE"), "0");
    EXPECT_EQ(InRegistry(), (Entries{true, false, false}));
    // The Run value is the quoted program path with /m, and its data ends in a zero byte.
    EXPECT_EQ(registry.Get(kRun, "TovrinKits")->data, "\"" + kFolder + "\\TovrinKits.exe\" /m" + '\0');
    // In their order: start-up, browser, explorer.
    const auto first = [&](const std::string& prefix) {
        // Position of the first logged call containing the prefix; with no match it equals the
        // log's size, so a missing group counts as last.
        return std::find_if(registry.calls.begin(), registry.calls.end(),
                            [&](const std::string& call) { return call.find(prefix) != std::string::npos; }) -
               registry.calls.begin();
    };
    EXPECT_LT(first("CurrentVersion\\Run"), first("MenuExt"));
    EXPECT_LT(first("MenuExt"), first("Folder\\Shell"));
    // Save leaves the switches holding the new states, with "1" as the stored Startup text.
    EXPECT_EQ(switches, (shell::ShellSwitches{true, "1", false, false}));
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(SettingsTest, EveryOkAppliesAllThreeEntriesAgainAndRestoresOnesDeletedByHand) {
    Save({true, true, true});
    ASSERT_EQ(InRegistry(), (Entries{true, true, true}));
    // Deleted by hand meanwhile.
    entries.SetStartupEntry("", "Remove");
    entries.SetBrowserEntries("remove");
    entries.SetExplorerCommand("remove");
    ASSERT_EQ(InRegistry(), (Entries{false, false, false}));

    shell::ReadSwitches(store, switches);
    // The boxes match the stored switches, yet Save rewrites all three entries, which is what
    // brings back the ones deleted by hand.
    Save(shell::LoadSetting(switches));  // OK without a change
    EXPECT_EQ(InRegistry(), (Entries{true, true, true}));
    EXPECT_EQ(registry.Get(kAddTo, "")->data, kFolder + "\\IE\\TovrinAddTo.html" + '\0');
    // The explorer command passes the clicked folder as %1 to the quoted program path.
    EXPECT_EQ(registry.Get(kExplorer + "\\command", "")->data, "\"" + kFolder + "\\TovrinKits.exe\" %1" + '\0');

    Save({false, false, false});
    EXPECT_EQ(InRegistry(), (Entries{false, false, false}));
    // Removing the explorer entry leaves its parent key Folder\Shell in place.
    EXPECT_TRUE(registry.HasKey("HKEY_CLASSES_ROOT\\Folder\\Shell"));
    EXPECT_EQ(Stored("Startup"), "0");
}

TEST_F(SettingsTest, AnUntickedStartupBoxShowsClearAtTheNextOpeningOfTheSameRun) {
    shell::ReadSwitches(store, switches);
    Save({false, true, false});
    // Save updated the switches, so this opening shows the unticked startup box although its
    // stored text was never read again.
    EXPECT_EQ(shell::LoadSetting(switches), (shell::SettingsBoxes{false, true, false}))
        << "the remembered switches, not a new reading of the store";
    // The next command line reads the same from the store.
    shell::ReadSwitches(store, switches);
    EXPECT_EQ(shell::LoadSetting(switches), (shell::SettingsBoxes{false, true, false}));
}

TEST_F(SettingsTest, FailedRegistryWritesStillStoreAndRememberTheNewStates) {
    // Each string names an operation and a key that the fake makes fail; together they stop all
    // three entries from being created, including the fallback key for the Run value.
    registry.failing = {"OpenKey " + kRun + "|all", "CreateKeyForAllAccess " + kRun, "CreateKey " + kAddTo,
                        "CreateKey " + kMenu, "CreateKey " + kExplorer, "CreateKey " + kExplorer + "\\command"};
    Save({true, true, true});
    EXPECT_EQ(InRegistry(), (Entries{false, false, false}));
    // The settings are stored even though every entry failed.
    EXPECT_EQ(Stored("Startup"), "1");
    EXPECT_EQ(Stored("ShowinIE"), "1");
    EXPECT_EQ(Stored("ShowinFE"), "1");
    // The remembered switches follow the boxes, not what the registry holds.
    EXPECT_EQ(switches, (shell::ShellSwitches{true, "1", true, true}));
    // A failed entry shows no prompt.
    EXPECT_THAT(prompts.shown, IsEmpty()) << "the entries report nothing";
}

}  // namespace
