// The association of menu files: the eight class writes in their order, the icon, the shell's
// notice, the expandable command, and the end at the first refused write.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/association.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Registry paths as the fake records them: the classes root, then the machine's classes, then the
// user's classes. kCommand is the open command expected from kFolder with the name "TovrinKits".
const std::string kHkcr = "HKEY_CLASSES_ROOT\\";
const std::string kHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";
const std::string kHkcu = "HKEY_CURRENT_USER\\SOFTWARE\\Classes\\";
const std::string kFolder = "C:\\Program Files\\Tovrin Kits";
const std::string kCommand = "\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" /f\"%1\"";

// The calls that write one value with the class writer.
std::vector<std::string> ValueWrite(const std::string& key, const std::string& text, bool expandable = false) {
    // Three calls per value: the key opened for setting values, the default value set (the empty
    // name sits between the key and "||"), and the key closed. With expandable, the set call is
    // SetExpandableString.
    return {"CreateKeyToSetValues " + key,
            std::string(expandable ? "SetExpandableString " : "SetString ") + key + "||" + text, "Close " + key};
}

// The eight writes of the association, in order, each under HKEY_CLASSES_ROOT and then under the
// machine's classes.
std::vector<std::string> MachineWrites(const std::string& command, bool expandable) {
    // Four steps times two roots gives the eight writes, 24 calls in all. Within each step, the
    // classes root comes before the machine's classes.
    std::vector<std::string> calls;
    const std::pair<std::string, std::string> steps[] = {
        {".TKM", "TovrinKits.Project"},
        {"TovrinKits.Project", "TovrinKits Menu File"},
        {"TovrinKits.Project\\shell\\open", "&Open"},
        {"TovrinKits.Project\\shell\\open\\command", command},
    };
    for (const auto& [key, text] : steps) {
        // Only the command step can be expandable; the other texts are always plain strings.
        const bool expand = expandable && text == command;
        for (const std::string& root : {kHkcr, kHklm}) {
            const auto write = ValueWrite(root + key, text, expand);
            calls.insert(calls.end(), write.begin(), write.end());
        }
    }
    return calls;
}

// The icon's five calls: the class key and its DefaultIcon subkey are opened with CreateKey, the
// icon path is set, and the subkey is closed before the class key.
std::vector<std::string> IconWrite(const std::string& root, const std::string& icon) {
    const std::string key = root + "TovrinKits.Project";
    return {"CreateKey " + key, "CreateKey " + key + "\\DefaultIcon", "SetString " + key + "\\DefaultIcon||" + icon,
            "Close " + key + "\\DefaultIcon", "Close " + key};
}

// Joins the call lists in argument order through a fold over the comma operator.
template <class... Parts>
std::vector<std::string> Concat(const Parts&... parts) {
    std::vector<std::string> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// registry records each call as text and can be told which calls to refuse. notices counts calls
// of the callback handed to RegisterMenuFileType.
struct AssociationTest : ::testing::Test {
    FakeRegistry registry;
    int notices = 0;

    shell::AssociationResult Register(const std::string& folder = kFolder, const std::string& name = "TovrinKits") {
        return shell::RegisterMenuFileType(registry, folder, name, [this] { ++notices; });
    }
    std::string Data(const std::string& key) const {
        const auto value = registry.Get(key, "");
        return value ? value->data : "<none>";
    }
};

TEST_F(AssociationTest, WritesTheEightStepsInOrderThenTheIconThenTellsTheShell) {
    EXPECT_EQ(Register(), shell::AssociationResult::Machine);
    EXPECT_THAT(registry.calls, ElementsAreArray(Concat(MachineWrites(kCommand, false),
                                                        IconWrite(kHkcr, kFolder + "\\Icons\\tk05.ico"))));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Data(kHkcr + ".TKM"), std::string("TovrinKits.Project") + '\0');
    EXPECT_EQ(Data(kHklm + "TovrinKits.Project"), std::string("TovrinKits Menu File") + '\0');
    EXPECT_EQ(Data(kHkcr + "TovrinKits.Project\\shell\\open"), std::string("&Open") + '\0');
    EXPECT_EQ(Data(kHklm + "TovrinKits.Project\\shell\\open\\command"), kCommand + '\0');
    // kCommand holds no two percent signs with text between them, so it stays a plain string.
    EXPECT_FALSE(registry.Get(kHklm + "TovrinKits.Project\\shell\\open\\command", "")->expandable);
    EXPECT_EQ(Data(kHkcr + "TovrinKits.Project\\DefaultIcon"), kFolder + "\\Icons\\tk05.ico" + '\0');
    EXPECT_FALSE(registry.HasKey(kHklm + "TovrinKits.Project\\DefaultIcon")) << "the icon goes to one root only";
    // When all the machine's writes are accepted, the user's classes get no key at all.
    EXPECT_FALSE(registry.HasKey("HKEY_CURRENT_USER\\SOFTWARE\\Classes"));

    // Every start writes everything again, whatever is there.
    registry.Put(kHkcr + "TovrinKits.Project\\shell\\open\\command", "", {true, std::string("other\0", 6)});
    registry.calls.clear();
    Register();
    EXPECT_EQ(registry.calls.size(), MachineWrites(kCommand, false).size() + 5);
    EXPECT_EQ(Data(kHkcr + "TovrinKits.Project\\shell\\open\\command"), kCommand + '\0');
    EXPECT_EQ(notices, 2);
}

// The name passed in becomes the executable's name: "Launcher" gives "C:\Launcher.exe". The folder
// is joined to it, and to Icons\tk05.ico, with a backslash.
TEST_F(AssociationTest, TheCommandNamesTheExecutableUnderItsPresentName) {
    Register("C:", "Launcher");
    EXPECT_EQ(Data(kHkcr + "TovrinKits.Project\\shell\\open\\command"),
              std::string("\"C:\\Launcher.exe\" /f\"%1\"") + '\0');
    EXPECT_EQ(Data(kHkcr + "TovrinKits.Project\\DefaultIcon"), std::string("C:\\Icons\\tk05.ico") + '\0');
}

// The folder's "100%" and the command's "%1" give two percent signs with text between them, so the
// command goes out through SetExpandableString at both roots.
TEST_F(AssociationTest, AProgramFolderWithAPercentSignMakesTheCommandExpandable) {
    const std::string folder = "D:\\Tools 100%";
    const std::string command = "\"D:\\Tools 100%\\TovrinKits.exe\" /f\"%1\"";
    Register(folder);
    EXPECT_THAT(registry.calls, ElementsAreArray(Concat(MachineWrites(command, true),
                                                        IconWrite(kHkcr, folder + "\\Icons\\tk05.ico"))));
    EXPECT_TRUE(registry.Get(kHkcr + "TovrinKits.Project\\shell\\open\\command", "")->expandable);
    EXPECT_FALSE(registry.Get(kHkcr + "TovrinKits.Project\\DefaultIcon", "")->expandable)
        << "the icon is always a plain string";
}

TEST(Association, TheExpansionRuleWantsTwoPercentSignsWithSomethingBetween) {
    struct Case {
        const char* text;
        bool expandable;
    };
    // Adjacent signs such as "%%" or "a%%b" do not count, and neither does a lone sign. "%%%" does
    // count, since its first and last signs have a sign between them.
    const Case cases[] = {{"", false},         {"%", false},         {"%%", false},     {"a%%b", false},
                          {"%1", false},       {"\"x\" /f\"%1\"", false}, {"%a%", true}, {"%%x%", true},
                          {"%%%", true},       {"100% /f\"%1\"", true},   {"%PATH%", true}};
    for (const Case& c : cases) EXPECT_EQ(shell::NeedsExpansion(c.text), c.expandable) << '"' << c.text << '"';
}

// QuotedExePath trims the blanks and then puts exactly one quote at each end, whether or not
// either quote was already there. OpenCommand appends /f"%1" to that.
TEST(Association, TheExecutablePathIsTrimmedAndQuotedOnce) {
    EXPECT_EQ(shell::QuotedExePath("  C:\\Tk\\TovrinKits.exe "), "\"C:\\Tk\\TovrinKits.exe\"");
    EXPECT_EQ(shell::QuotedExePath("\"C:\\Tk\\TovrinKits.exe\""), "\"C:\\Tk\\TovrinKits.exe\"");
    EXPECT_EQ(shell::QuotedExePath("\"C:\\Tk\\TovrinKits.exe"), "\"C:\\Tk\\TovrinKits.exe\"");
    EXPECT_EQ(shell::QuotedExePath("C:\\Tk\\TovrinKits.exe\""), "\"C:\\Tk\\TovrinKits.exe\"");
    EXPECT_EQ(shell::OpenCommand("C:\\Tk\\TovrinKits.exe"), "\"C:\\Tk\\TovrinKits.exe\" /f\"%1\"");

    FakeRegistry registry;
    shell::cRegistry classes(registry);
    // The outer blanks of the path go before quoting, the extension "abc" is written under ".abc",
    // and the command also lands under the machine's classes.
    ASSERT_TRUE(classes.CreateEXEAssociation(" C:\\A B\\x.exe ", "My.Class", "Mine", "abc", ""));
    EXPECT_EQ(registry.Get("HKEY_CLASSES_ROOT\\My.Class\\shell\\open", "")->data, std::string("&Open") + '\0')
        << "an empty verb text is \"&Open\"";
    EXPECT_EQ(registry.Get("HKEY_CLASSES_ROOT\\.abc", "")->data, std::string("My.Class") + '\0');
    EXPECT_EQ(registry.Get("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\My.Class\\shell\\open\\command", "")->data,
              std::string("\"C:\\A B\\x.exe\" /f\"%1\"") + '\0');
}

// SetClassValue writes the named value under SectionKey at both the classes root and the machine's
// classes. Afterwards SectionKey is unchanged and ClassKey names the machine.
TEST(Association, SetClassValueKeepsTheSectionAndOnlyTheStringTypeIsWritten) {
    FakeRegistry registry;
    shell::cRegistry classes(registry);
    classes.SectionKey = "Some.Class";
    classes.ValueKey = "Named";
    ASSERT_TRUE(classes.SetClassValue("text"));
    EXPECT_EQ(classes.SectionKey, "Some.Class");
    EXPECT_EQ(classes.ClassKey, shell::RegRoot::LocalMachine);
    EXPECT_EQ(registry.Get("HKEY_CLASSES_ROOT\\Some.Class", "Named")->data, std::string("text") + '\0');
    EXPECT_EQ(registry.Get("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Some.Class", "Named")->data,
              std::string("text") + '\0');

    registry.calls.clear();
    // Value refuses this type before any registry call, so the call list stays empty.
    classes.ValueType = 4;  // a number: nothing here writes one
    EXPECT_FALSE(classes.Value("1"));
    EXPECT_THAT(registry.calls, IsEmpty());
}

// Each of the eight writes (a key that cannot be created, a value that cannot be set) ends the
// registration there: nothing after it, no icon, no notice, and the user's own classes take the
// association instead.
TEST_F(AssociationTest, TheFirstRefusedWriteEndsTheMachineRegistration) {
    // Every CreateKeyToSetValues or SetString of the machine writes is refused once, in turn.
    // Close calls are skipped, so 16 of the 24 calls are tried.
    const std::vector<std::string> all = MachineWrites(kCommand, false);
    for (std::size_t at = 0; at < all.size(); ++at) {
        if (all[at].starts_with("Close ")) continue;
        SCOPED_TRACE(all[at]);
        registry = FakeRegistry();
        notices = 0;
        registry.failing = {all[at]};
        EXPECT_EQ(Register(), shell::AssociationResult::PerUser);
        // The machine's writes up to the refused one (and the close of a key that did open).
        std::vector<std::string> machine(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        // A refused set leaves its key open, so the close follows it. At 1, the refused SetString
        // of ".TKM", the expected prefix is calls 0, 1 and 2; a refused create at 0 gives call 0
        // alone.
        if (all[at].starts_with("Set")) machine.push_back(all[at + 1]);
        const std::vector<std::string> made(registry.calls.begin(),
                                            registry.calls.begin() + static_cast<std::ptrdiff_t>(machine.size()));
        EXPECT_EQ(made, machine);
        // Every call past the machine's prefix must go to the user's classes, the fallback that
        // RegisterMenuFileType reports as PerUser.
        for (std::size_t i = machine.size(); i < registry.calls.size(); ++i) {
            EXPECT_TRUE(registry.calls[i].find("HKEY_CURRENT_USER\\SOFTWARE\\Classes\\") != std::string::npos)
                << registry.calls[i];
        }
        EXPECT_FALSE(registry.HasKey(kHkcr + "TovrinKits.Project\\DefaultIcon"));
        EXPECT_EQ(notices, 1) << "the notice follows the user's registration";
    }
}

// With the first HKEY_CLASSES_ROOT key refused, the refused call is followed only by the four
// value writes and the icon under the user's classes. No call goes to the machine's classes.
TEST_F(AssociationTest, TheUsersOwnClassesTakeTheSameClassVerbCommandAndIcon) {
    // A user without rights to the machine's classes: HKEY_CLASSES_ROOT refuses the first key.
    registry.failing = {"CreateKeyToSetValues " + kHkcr + ".TKM"};
    EXPECT_EQ(Register(), shell::AssociationResult::PerUser);
    const std::vector<std::string> user = Concat(
        std::vector<std::string>{"CreateKeyToSetValues " + kHkcr + ".TKM"},
        ValueWrite(kHkcu + ".TKM", "TovrinKits.Project"), ValueWrite(kHkcu + "TovrinKits.Project", "TovrinKits Menu File"),
        ValueWrite(kHkcu + "TovrinKits.Project\\shell\\open", "&Open"),
        ValueWrite(kHkcu + "TovrinKits.Project\\shell\\open\\command", kCommand),
        IconWrite(kHkcu, kFolder + "\\Icons\\tk05.ico"));
    EXPECT_THAT(registry.calls, ElementsAreArray(user));
    EXPECT_EQ(notices, 1);

    // Refused there too: nothing registered, and the shell is not told.
    registry = FakeRegistry();
    notices = 0;
    // The refused set of "&Open" is the last write tried: the call list ends with the close of its
    // key, and the command key is never made.
    registry.failing = {"CreateKeyToSetValues " + kHkcr + ".TKM",
                        "SetString " + kHkcu + "TovrinKits.Project\\shell\\open||&Open"};
    EXPECT_EQ(Register(), shell::AssociationResult::None);
    EXPECT_EQ(registry.calls.back(), "Close " + kHkcu + "TovrinKits.Project\\shell\\open");
    EXPECT_FALSE(registry.HasKey(kHkcu + "TovrinKits.Project\\shell\\open\\command"));
    EXPECT_EQ(notices, 0);
}

// Only the three calls that come before the icon is in place are refused. In each case the answer
// is still Machine, with the command written.
TEST_F(AssociationTest, ARefusedIconIsPassedOverAndTheShellIsStillTold) {
    for (const std::string& refused : {"CreateKey " + kHkcr + "TovrinKits.Project",
                                       "CreateKey " + kHkcr + "TovrinKits.Project\\DefaultIcon",
                                       "SetString " + kHkcr + "TovrinKits.Project\\DefaultIcon||" + kFolder +
                                           "\\Icons\\tk05.ico"}) {
        SCOPED_TRACE(refused);
        registry = FakeRegistry();
        notices = 0;
        registry.failing = {refused};
        EXPECT_EQ(Register(), shell::AssociationResult::Machine);
        EXPECT_EQ(Data(kHkcr + "TovrinKits.Project\\shell\\open\\command"), kCommand + '\0');
        EXPECT_FALSE(registry.HasKey("HKEY_CURRENT_USER\\SOFTWARE\\Classes")) << "the machine has the association";
        EXPECT_EQ(notices, 1);
    }
}

}  // namespace
