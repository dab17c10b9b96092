/*
 * Checks how registry path text is split into a root and a subkey, how the registry operations
 * read and write string and number values, and how the shell entries (the startup value, the
 * folder context-menu command and the two browser menu extensions) are added and removed. Each
 * operation runs against a fake registry that records every call as text, so the tests pin down
 * the exact order of opening, creating, setting and closing keys. A malformed path shows an
 * "Incorrect Format" message and touches nothing, while a path that begins with "HKEY_" but names
 * no root is dropped without a word. Reads are limited to 255 code-page bytes including the NUL.
 * Failures injected through the fake's failing and throwing sets show that later steps still run
 * and that an unexpected error is reported as a message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/argument_text.h"
#include "model/code_page.h"
#include "shell/reg_path.h"
#include "shell/registry_operations.h"
#include "shell/shell_entries.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using shell::RegPath;
using shell::RegRoot;

namespace {

// Builds count copies of piece, e.g. Repeat("é", 3) gives "ééé", which is six UTF-8 bytes but
// three code-page bytes; the length-limit cases depend on that difference.
std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// ---- Full paths ----------------------------------------------------------------------------

struct SplitCase {
    std::string path;
    // std::nullopt means the path is refused.
    std::optional<RegPath> expected;
    // Only meaningful for refused paths: whether the refusal must show the format message or stay
    // silent.
    bool incorrectFormat;
};

// Lets gtest name a failing parameter by its quoted path instead of printing the struct's bytes.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << '"' << c.path << '"'; }

class SplitRegPathTable : public ::testing::TestWithParam<SplitCase> {};

// The result must match exactly, and the prompt list must hold either exactly one format message
// quoting the whole path or nothing, so a silent refusal that still showed a message would fail
// here.
TEST_P(SplitRegPathTable, SplitsOrRefuses) {
    const auto& c = GetParam();
    FakePrompts prompts;
    EXPECT_EQ(shell::SplitRegPath(c.path, prompts), c.expected);
    if (c.incorrectFormat) {
        EXPECT_THAT(prompts.shown, ElementsAre(FakePrompts::Shown{"message", "Incorrect Format:\n\n" + c.path,
                                                                  "Tovrin Kits 1.0"}));
    } else {
        EXPECT_THAT(prompts.shown, IsEmpty());
    }
}

// Three groups: paths that split, malformed paths refused with the message, and "HKEY_" paths
// naming no root that are refused silently. For example "HKEY_USERS\\a\\\\b c" splits at its first
// backslash into Users and "a\\\\b c".
INSTANTIATE_TEST_SUITE_P(
    RegPaths, SplitRegPathTable,
    ::testing::Values(
        SplitCase{"HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings",
                  RegPath{RegRoot::CurrentUser, "Software\\Tovrinkits\\Settings"}, false},
        SplitCase{"HKEY_CLASSES_ROOT\\Folder\\Shell\\Add To Tovrinkit",
                  RegPath{RegRoot::ClassesRoot, "Folder\\Shell\\Add To Tovrinkit"}, false},
        SplitCase{"HKEY_LOCAL_MACHINE\\Software", RegPath{RegRoot::LocalMachine, "Software"}, false},
        SplitCase{"HKEY_USERS\\.DEFAULT", RegPath{RegRoot::Users, ".DEFAULT"}, false},
        SplitCase{"HKEY_PERFORMANCE_DATA\\x", RegPath{RegRoot::PerformanceData, "x"}, false},
        SplitCase{"HKEY_CURRENT_CONFIG\\System", RegPath{RegRoot::CurrentConfig, "System"}, false},
        SplitCase{"HKEY_DYN_DATA\\Config Manager", RegPath{RegRoot::DynData, "Config Manager"}, false},
        // Without a backslash the whole path names the root, with an empty subkey.
        SplitCase{"HKEY_CURRENT_USER", RegPath{RegRoot::CurrentUser, ""}, false},
        // Only the first backslash splits; blanks and doubled backslashes belong to the subkey.
        SplitCase{"HKEY_USERS\\a\\\\b c", RegPath{RegRoot::Users, "a\\\\b c"}, false},
        // Malformed: a trailing backslash, or no "HKEY_" at the start in exactly that case.
        SplitCase{"HKEY_CURRENT_USER\\Software\\", std::nullopt, true},
        SplitCase{"HKEY_CURRENT_USER\\", std::nullopt, true},
        SplitCase{"hkey_current_user\\Software", std::nullopt, true},
        SplitCase{"Software\\Microsoft", std::nullopt, true},
        SplitCase{"\\HKEY_CURRENT_USER\\Software", std::nullopt, true},
        SplitCase{"", std::nullopt, true},
        // Begins with "HKEY_" but names no root: nothing, silently. Root names are exact.
        SplitCase{"HKEY_current_user\\Software", std::nullopt, false},
        SplitCase{"HKEY_CURRENT_USERS\\Software", std::nullopt, false},
        SplitCase{"HKEY_CURRENT_USER \\Software", std::nullopt, false},
        SplitCase{"HKEY_CLASSES", std::nullopt, false},
        SplitCase{"HKEY_", std::nullopt, false}));

// Every root's name must map back to the same root; an abbreviation such as "HKCU" or an empty
// name maps to none.
TEST(RootKeyFromName, NamesEveryRootAndRoundTrips) {
    for (const RegRoot root : {RegRoot::ClassesRoot, RegRoot::CurrentUser, RegRoot::LocalMachine, RegRoot::Users,
                               RegRoot::PerformanceData, RegRoot::CurrentConfig, RegRoot::DynData}) {
        EXPECT_EQ(shell::RootKeyFromName(shell::RootName(root)), root) << shell::RootName(root);
    }
    EXPECT_EQ(shell::RootKeyFromName("HKCU"), std::nullopt);
    EXPECT_EQ(shell::RootKeyFromName(""), std::nullopt);
}

// ---- The registry operations -------------------------------------------------------------

struct RegistryOperationsTest : ::testing::Test {
    FakeRegistry registry;
    Windows1252 codePage;
    FakePrompts prompts;
    // Built from the three members above, so it must stay declared after them: members are
    // initialised in declaration order.
    shell::RegistryOperations operations{registry, codePage, prompts};

    static constexpr const char* kSettings = "HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings";
    // Stores data as a string value (the true flag) of FirstLoad, exactly as given, NULs included.
    void Stored(const std::string& data) { registry.Put(kSettings, "FirstLoad", {true, data}); }
    std::string Read() { return operations.ReadRegString(kSettings, "FirstLoad"); }
};

// Each of the five calls shows its own message, which makes five in all. None of them reaches the
// registry, and the read answers an empty string.
TEST_F(RegistryOperationsTest, AMalformedPathIsShownAndTouchesNothing) {
    const std::string path = "HKEY_CURRENT_USER\\Software\\Tovrinkits\\";
    operations.CreateRegKey(path);
    operations.DeleteRegKey(path);
    operations.WriteRegString(path, "FirstLoad", "False");
    operations.WriteRegDword(path, "Contexts", 3);
    EXPECT_EQ(operations.ReadRegString(path, "FirstLoad"), "");
    EXPECT_THAT(registry.calls, IsEmpty());
    ASSERT_EQ(prompts.shown.size(), 5u);
    for (const auto& shown : prompts.shown) {
        EXPECT_EQ(shown, (FakePrompts::Shown{"message", "Incorrect Format:\n\n" + path, "Tovrin Kits 1.0"}));
    }
}

// "HKEY_SOMEWHERE" passes the prefix check, so there is no message, but it names no root, so
// nothing reaches the registry either.
TEST_F(RegistryOperationsTest, AnUnknownRootDoesNothingSilently) {
    operations.CreateRegKey("HKEY_SOMEWHERE\\Software");
    operations.WriteRegString("HKEY_SOMEWHERE\\Software", "", "x");
    EXPECT_EQ(operations.ReadRegString("HKEY_SOMEWHERE\\Software", ""), "");
    EXPECT_THAT(registry.calls, IsEmpty());
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// Only leading spaces are stripped and the text ends at the first NUL. For example "   True  \0"
// reads as "True  ", while a leading tab is kept. A value stored without a NUL is read whole, and
// characters the code page lacks survive the read.
TEST_F(RegistryOperationsTest, ReadsTheTextWithoutLeadingBlanksUpToItsFirstNul) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string("True\0", 5), "True"},
        {std::string(" True\0", 6), "True"},
        {std::string("   True  \0", 10), "True  "},  // only leading blanks go
        {std::string("\t True\0", 7), "\t True"},    // and only blanks
        {std::string("    \0", 5), ""},
        {std::string("One\0Two\0", 8), "One"},
        {"True", "True"},                            // stored without its NUL
        {std::string("Café € Łódź 中文") + '\0', "Café € Łódź 中文"},  // whole, also outside the code page
    };
    for (const auto& [data, text] : cases) {
        Stored(data);
        EXPECT_EQ(Read(), text) << data;
    }
}

// The data plus a NUL must fit in 255 code-page bytes, otherwise the read gives "". For example,
// 254 'x' plus the NUL make 255 and fit. 255 'x' make 256 with or without a stored NUL. "abc\0"
// plus 251 'x' is 255 bytes and reads "abc", but plus 252 it is 256 and reads "".
TEST_F(RegistryOperationsTest, ReadsOnlyWhatFitsIn255BytesWithItsNul) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(254, 'x') + '\0', std::string(254, 'x')},  // 255 bytes with the NUL
        {std::string(255, 'x') + '\0', ""},                     // 256
        {std::string(254, 'x'), std::string(254, 'x')},         // no NUL stored, 255 with it
        {std::string(255, 'x'), ""},                            // no room left for the NUL
        {std::string("abc\0", 4) + std::string(251, 'x'), "abc"},   // 255 bytes of data in all
        {std::string("abc\0", 4) + std::string(252, 'x'), ""},      // the data itself does not fit
        // The limit counts code-page bytes: 254 "é" are 254 bytes there (508 in UTF-8), and a
        // character that the code page lacks counts as its one default character.
        {Repeat("é", 254) + '\0', Repeat("é", 254)},
        {Repeat("é", 255) + '\0', ""},
        {Repeat("€", 200) + Repeat("中", 54) + '\0', Repeat("€", 200) + Repeat("中", 54)},
        {Repeat("中", 255) + '\0', ""},
    };
    // The failure message shows the size, since the data holds NULs and multibyte text that would
    // print poorly.
    for (const auto& [data, text] : cases) {
        Stored(data);
        EXPECT_EQ(Read(), text) << data.size() << " bytes";
    }
}

// Each step removes one reason for failing: no key, then no FirstLoad value, then a number instead
// of a string, then a refused query. Every step must still read "". The first step shows that a
// read opens the key only for reading.
TEST_F(RegistryOperationsTest, ReadsNothingFromWhatIsNotAReadableString) {
    EXPECT_EQ(Read(), "");  // no key
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings|read"));
    registry.Put(kSettings, "Other", {true, std::string("x\0", 2)});
    EXPECT_EQ(Read(), "");  // no value
    registry.Put(kSettings, "FirstLoad", {false, "1"});
    EXPECT_EQ(Read(), "");  // a number
    Stored(std::string("True\0", 5));
    registry.failing.insert("QueryString HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings|FirstLoad");
    EXPECT_EQ(Read(), "");
}

// Writes only open an existing key for writing. With no key, both writes stop after the open and
// the key is not created.
TEST_F(RegistryOperationsTest, WritesOpenTheExistingKeyForWritingAndNeverCreateIt) {
    operations.WriteRegString(kSettings, "FirstLoad", "False");
    operations.WriteRegDword(kSettings, "Contexts", 3);
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings|write",
                                            "OpenKey HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings|write"));
    EXPECT_FALSE(registry.HasKey(kSettings));

    registry.calls.clear();
    // Creating a key closes it at once, and each later write opens, sets and closes on its own.
    operations.CreateRegKey(kSettings);
    operations.WriteRegString(kSettings, "FirstLoad", "Zoë");
    operations.WriteRegDword(kSettings, "Contexts", 3);
    const std::string key = kSettings;
    EXPECT_THAT(registry.calls, ElementsAre("CreateKey " + key, "Close " + key,                         //
                                            "OpenKey " + key + "|write", "SetString " + key + "|FirstLoad|Zoë",
                                            "Close " + key,  //
                                            "OpenKey " + key + "|write", "SetDword " + key + "|Contexts|3",
                                            "Close " + key));
    // Stored as UTF-8 with its NUL: "Zoë" is four bytes, plus the NUL makes five.
    EXPECT_EQ(registry.Get(key, "FirstLoad")->data, std::string("Zoë\0", 5));  // whole, with its NUL
    EXPECT_EQ(operations.ReadRegString(kSettings, "FirstLoad"), "Zoë");
}

// Deletion starts with an all-access open. If the key is missing, the open is the only call.
TEST_F(RegistryOperationsTest, DeletingOpensTheKeyForAllAccessFirst) {
    const std::string key = "HKEY_CLASSES_ROOT\\Folder\\Shell\\Add To Tovrinkit";
    operations.DeleteRegKey(key);  // missing: no deletion is tried
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey " + key + "|all"));

    registry.calls.clear();
    operations.CreateRegKey(key + "\\command");
    // The fake keeps a key that still has a subkey, so the parent survives this call.
    operations.DeleteRegKey(key);  // has a subkey: stays
    EXPECT_TRUE(registry.HasKey(key));
    registry.calls.clear();
    operations.DeleteRegKey(key + "\\command");
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey " + key + "\\command|all", "DeleteKey " + key + "\\command",
                                            "Close " + key + "\\command"));
    EXPECT_FALSE(registry.HasKey(key + "\\command"));
}

// ---- The shell entries ---------------------------------------------------------------------

struct ShellEntriesTest : ::testing::Test {
    FakeRegistry registry;
    Windows1252 codePage;
    FakePrompts prompts;
    // The last argument is the program folder from which every command and page path below is
    // built.
    shell::ShellEntries entries{registry, codePage, prompts, "C:\\Program Files\\Tovrin Kits"};

    // The per-user startup key that receives the "TovrinKits" value.
    static inline const std::string kRun = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    // The folder context-menu verb key; kCommand is its "command" subkey, which holds the command
    // line.
    static inline const std::string kExplorer = "HKEY_CLASSES_ROOT\\Folder\\Shell\\Add To Tovrinkit";
    static inline const std::string kCommand = kExplorer + "\\command";
    // The two browser menu extension keys, each given a page path and a Contexts number.
    static inline const std::string kAddTo =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Add To Tovrinkit";
    static inline const std::string kMenu =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu";
    // The expected startup command for the fixture's folder: the quoted executable followed by "
    // /m".
    static inline const std::string kStartupCommand = "\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" /m";
};

// The folder, a backslash and the executable name are quoted together and " /m" is appended. A
// bare "C:" gives "\"C:\\TovrinKits.exe\" /m".
TEST_F(ShellEntriesTest, TheStartupCommandQuotesTheExecutable) {
    EXPECT_EQ(shell::StartupCommand("C:\\Program Files\\Tovrin Kits"), kStartupCommand);
    EXPECT_EQ(shell::StartupCommand("C:"), "\"C:\\TovrinKits.exe\" /m");
}

// With the Run key present, Add opens it for all access, sets one value and closes it. The other
// value is left as it was, and the data gets a trailing NUL.
TEST_F(ShellEntriesTest, AddWritesTheStartupValueIntoTheRunKey) {
    registry.Put(kRun, "Other", {true, std::string("x\0", 2)});
    entries.SetStartupEntry(kStartupCommand, "Add");
    EXPECT_THAT(registry.calls,
                ElementsAre("OpenKey " + kRun + "|all", "SetString " + kRun + "|TovrinKits|" + kStartupCommand,
                            "Close " + kRun));
    EXPECT_EQ(registry.Get(kRun, "TovrinKits")->data, kStartupCommand + '\0');
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// When the all-access open fails, the key is created for all access and written. In the second
// half both calls fail, so nothing is set and the earlier value stays.
TEST_F(ShellEntriesTest, AddCreatesAMissingRunKey) {
    entries.SetStartupEntry(kStartupCommand, "Add");
    EXPECT_THAT(registry.calls,
                ElementsAre("OpenKey " + kRun + "|all", "CreateKeyForAllAccess " + kRun,
                            "SetString " + kRun + "|TovrinKits|" + kStartupCommand, "Close " + kRun));

    registry.calls.clear();
    registry.failing = {"OpenKey " + kRun + "|all", "CreateKeyForAllAccess " + kRun};
    entries.SetStartupEntry("other", "Add");  // neither opened nor created: nothing written
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey " + kRun + "|all", "CreateKeyForAllAccess " + kRun));
    EXPECT_EQ(registry.Get(kRun, "TovrinKits")->data, kStartupCommand + '\0');
}

TEST_F(ShellEntriesTest, EveryActionButAddExactlyRemovesTheStartupValue) {
    // Only the exact text "Add" adds; differences in case or a trailing blank all count as
    // removal.
    for (const char* action : {"add", "ADD", "Remove", "remove", "", "Add "}) {
        registry.Put(kRun, "TovrinKits", {true, kStartupCommand + '\0'});
        registry.calls.clear();
        entries.SetStartupEntry(kStartupCommand, action);
        EXPECT_THAT(registry.calls,
                    ElementsAre("OpenKey " + kRun + "|all", "DeleteValue " + kRun + "|TovrinKits", "Close " + kRun))
            << action;
        EXPECT_FALSE(registry.Get(kRun, "TovrinKits")) << action;
    }
}

// Removal never creates the key: one failed open and it stops.
TEST_F(ShellEntriesTest, RemovingFromAMissingRunKeyDoesNothing) {
    entries.SetStartupEntry("", "Remove");
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey " + kRun + "|all"));
    EXPECT_FALSE(registry.HasKey(kRun));
}

TEST_F(ShellEntriesTest, AnUnexpectedErrorInTheStartupEntryIsShown) {
    // The open throws instead of failing. The exception is caught and shown as "Automation error"
    // with the program's name as title, and no key is made.
    registry.throwing.insert("OpenKey " + kRun + "|all");
    entries.SetStartupEntry(kStartupCommand, "Add");
    EXPECT_THAT(prompts.shown, ElementsAre(FakePrompts::Shown{"message", "Automation error", "TovrinKits"}));
    EXPECT_FALSE(registry.HasKey(kRun));
}

// The order is: create and close the verb key, create and close the command key, then open it for
// writing, set its default value (empty name, hence "||") and close. The verb key itself gets no
// values.
TEST_F(ShellEntriesTest, TheExplorerCommandIsWrittenInItsOrderWithTheExecutableQuoted) {
    entries.SetExplorerCommand("add");
    const std::string data = "\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" %1";
    EXPECT_THAT(registry.calls, ElementsAre("CreateKey " + kExplorer, "Close " + kExplorer,  //
                                            "CreateKey " + kCommand, "Close " + kCommand,    //
                                            "OpenKey " + kCommand + "|write", "SetString " + kCommand + "||" + data,
                                            "Close " + kCommand));
    EXPECT_EQ(registry.Get(kCommand, "")->data, data + '\0');
    EXPECT_EQ(registry.ValueCount(kExplorer), 0u);
}

TEST_F(ShellEntriesTest, TheQuotedExplorerCommandHandsTheFolderOverUnchanged) {
    // The shell puts the folder in place of %1 and starts the command; the started copy takes
    // everything after its own path and one blank as its argument text.
    const std::string module = "C:\\Program Files\\Tovrin Kits\\TovrinKits.exe";
    entries.SetExplorerCommand("add");
    std::string command = registry.Get(kCommand, "")->data;
    command.pop_back();  // the NUL
    for (const std::string folder : {"C:\\My Documents\\Some Folder", "D:\\", "C:\\a \"b\" c"}) {
        // Drops the trailing "%1" (two characters) and puts the folder in its place. For "D:\\"
        // the line becomes the quoted executable, a blank, then "D:\\".
        const std::string line = command.substr(0, command.size() - 2) + folder;
        EXPECT_EQ(ArgumentText(line, module), folder) << line;
        // What the unquoted form gave, where it worked at all.
        EXPECT_EQ(ArgumentText(module + " " + folder, module), folder) << line;
    }
    // Unquoted, a blank in the program folder made the shell run "C:\Program" instead.
    EXPECT_EQ(command.find("\"" + module + "\" %1"), 0u);
}

// Removal deletes the command subkey before the verb key. The shared Folder\\Shell key and its
// other verbs, here "open", stay.
TEST_F(ShellEntriesTest, TheExplorerCommandIsRemovedCommandFirstAndFolderShellStays) {
    registry.Put("HKEY_CLASSES_ROOT\\Folder\\Shell\\open", "", {true, std::string("x\0", 2)});
    entries.SetExplorerCommand("add");
    registry.calls.clear();
    entries.SetExplorerCommand("remove");
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey " + kCommand + "|all", "DeleteKey " + kCommand,
                                            "Close " + kCommand,  //
                                            "OpenKey " + kExplorer + "|all", "DeleteKey " + kExplorer,
                                            "Close " + kExplorer));
    EXPECT_FALSE(registry.HasKey(kExplorer));
    EXPECT_TRUE(registry.HasKey("HKEY_CLASSES_ROOT\\Folder\\Shell"));
    EXPECT_TRUE(registry.HasKey("HKEY_CLASSES_ROOT\\Folder\\Shell\\open"));
}

// For each extension key: create and close it, write its default string (a page under the folder's
// IE subfolder), then write Contexts as 3, each in its own open and close. Removal deletes both
// keys and leaves the parent MenuExt key.
TEST_F(ShellEntriesTest, TheBrowserEntriesAreWrittenInTheirOrder) {
    entries.SetBrowserEntries("add");
    EXPECT_THAT(registry.calls,
                ElementsAre("CreateKey " + kAddTo, "Close " + kAddTo,  //
                            "OpenKey " + kAddTo + "|write",
                            "SetString " + kAddTo + "||C:\\Program Files\\Tovrin Kits\\IE\\TovrinAddTo.html",
                            "Close " + kAddTo,  //
                            "OpenKey " + kAddTo + "|write", "SetDword " + kAddTo + "|Contexts|3", "Close " + kAddTo,
                            "CreateKey " + kMenu, "Close " + kMenu,  //
                            "OpenKey " + kMenu + "|write",
                            "SetString " + kMenu + "||C:\\Program Files\\Tovrin Kits\\IE\\Tovrinkitmenu.html",
                            "Close " + kMenu,  //
                            "OpenKey " + kMenu + "|write", "SetDword " + kMenu + "|Contexts|3", "Close " + kMenu));

    registry.calls.clear();
    entries.SetBrowserEntries("remove");
    EXPECT_THAT(registry.calls, ElementsAre("OpenKey " + kAddTo + "|all", "DeleteKey " + kAddTo, "Close " + kAddTo,
                                            "OpenKey " + kMenu + "|all", "DeleteKey " + kMenu, "Close " + kMenu));
    EXPECT_FALSE(registry.HasKey(kAddTo));
    EXPECT_FALSE(registry.HasKey(kMenu));
    EXPECT_TRUE(registry.HasKey("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt"));
}

TEST_F(ShellEntriesTest, ExplorerAndBrowserActionsIgnoreCaseAndOthersDoNothing) {
    // Each spelling gets a fresh fake, so the reads below only see what that spelling wrote. After
    // each removal the entries are added again, so the next removal spelling has something to
    // delete.
    for (const char* action : {"add", "Add", "ADD", "aDd"}) {
        FakeRegistry fresh;
        shell::ShellEntries other{fresh, codePage, prompts, "C:\\Tk"};
        other.SetExplorerCommand(action);
        other.SetBrowserEntries(action);
        EXPECT_EQ(fresh.Get(kCommand, "")->data, std::string("\"C:\\Tk\\TovrinKits.exe\" %1") + '\0') << action;
        EXPECT_EQ(fresh.Get(kMenu, "Contexts")->data, "3") << action;
        for (const char* removal : {"remove", "Remove", "REMOVE"}) {
            other.SetExplorerCommand(removal);
            other.SetBrowserEntries(removal);
            EXPECT_FALSE(fresh.HasKey(kExplorer)) << removal;
            EXPECT_FALSE(fresh.HasKey(kAddTo)) << removal;
            other.SetExplorerCommand(action);
            other.SetBrowserEntries(action);
        }
    }
    // Actions that are neither add nor remove in any case, including "add " with a blank, touch
    // the registry not at all and show nothing.
    for (const char* action : {"", "delete", "add ", "Add To"}) {
        entries.SetExplorerCommand(action);
        entries.SetBrowserEntries(action);
    }
    EXPECT_THAT(registry.calls, IsEmpty());
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// A second add rewrites the same values, so the command key still holds one value and each browser
// key holds two (its default string and Contexts).
TEST_F(ShellEntriesTest, AddingTwiceLeavesOneEntryEachWithTheSameData) {
    entries.SetExplorerCommand("add");
    entries.SetBrowserEntries("add");
    const auto command = registry.Get(kCommand, "");
    entries.SetExplorerCommand("add");
    entries.SetBrowserEntries("add");
    EXPECT_EQ(registry.Get(kCommand, "")->data, command->data);
    EXPECT_EQ(registry.ValueCount(kCommand), 1u);
    EXPECT_EQ(registry.ValueCount(kAddTo), 2u);
    EXPECT_EQ(registry.ValueCount(kMenu), 2u);
}

TEST_F(ShellEntriesTest, AFailedStepLeavesTheFollowingStepsToRun) {
    // The first browser entry's key cannot be created: its writes find no key, the second entry
    // is written whole.
    registry.failing.insert("CreateKey " + kAddTo);
    // Creating kAddTo fails, so its writes find no key, yet kMenu is still written in full.
    entries.SetBrowserEntries("add");
    EXPECT_FALSE(registry.HasKey(kAddTo));
    EXPECT_EQ(registry.Get(kMenu, "")->data, std::string("C:\\Program Files\\Tovrin Kits\\IE\\Tovrinkitmenu.html") + '\0');
    EXPECT_EQ(registry.Get(kMenu, "Contexts")->data, "3");

    // A refused string value still leaves "Contexts" to be written.
    FakeRegistry second;
    shell::ShellEntries other{second, codePage, prompts, "C:\\Tk"};
    // Only the default string of the first key is refused; its Contexts value and the whole second
    // key are still written.
    second.failing.insert("SetString " + kAddTo + "||C:\\Tk\\IE\\TovrinAddTo.html");
    other.SetBrowserEntries("add");
    EXPECT_FALSE(second.Get(kAddTo, ""));
    EXPECT_EQ(second.Get(kAddTo, "Contexts")->data, "3");
    EXPECT_EQ(second.ValueCount(kMenu), 2u);

    // The command key cannot be created: the write finds no key and nothing else breaks.
    FakeRegistry third;
    shell::ShellEntries explorer{third, codePage, prompts, "C:\\Tk"};
    third.failing.insert("CreateKey " + kCommand);
    explorer.SetExplorerCommand("add");
    EXPECT_TRUE(third.HasKey(kExplorer));
    EXPECT_FALSE(third.HasKey(kCommand));
    // The write's open for writing is the last call: the key is missing, so no set is tried.
    EXPECT_EQ(third.calls.back(), "OpenKey " + kCommand + "|write");

    // "command" cannot be deleted: the command key is still tried, and stays since it is not empty.
    third.failing.clear();
    explorer.SetExplorerCommand("add");
    // With "command" still present, the verb key's deletion is still tried, and it stays because
    // it is not empty. No message is shown for any of these failures.
    third.failing = {"DeleteKey " + kCommand};
    third.calls.clear();
    explorer.SetExplorerCommand("remove");
    EXPECT_THAT(third.calls, ElementsAre("OpenKey " + kCommand + "|all", "DeleteKey " + kCommand,
                                         "Close " + kCommand, "OpenKey " + kExplorer + "|all",
                                         "DeleteKey " + kExplorer, "Close " + kExplorer));
    EXPECT_TRUE(third.HasKey(kCommand));
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(ShellEntriesTest, TheProgramFolderReachesTheRegistryWhole) {
    // "Ł" and "中" are not in the code page: a folder named with them must still be found.
    const std::string folder = "C:\\Users\\Łukasz\\Café 中文";
    shell::ShellEntries accented{registry, codePage, prompts, folder};
    accented.SetExplorerCommand("add");
    accented.SetStartupEntry(shell::StartupCommand(folder), "Add");
    accented.SetBrowserEntries("add");
    // Each stored value is built from the folder exactly as given, plus its NUL.
    EXPECT_EQ(registry.Get(kCommand, "")->data, "\"" + folder + "\\TovrinKits.exe\" %1" + '\0');
    EXPECT_EQ(registry.Get(kRun, "TovrinKits")->data, "\"" + folder + "\\TovrinKits.exe\" /m" + '\0');
    EXPECT_EQ(registry.Get(kAddTo, "")->data, folder + "\\IE\\TovrinAddTo.html" + '\0');
}

}  // namespace
