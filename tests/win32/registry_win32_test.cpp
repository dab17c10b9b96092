/*
 * Tests the registry operations, the shell entries and the settings store against the real
 * registry. RealRegistry drives the operations on a scratch key under HKEY_CURRENT_USER\Software,
 * which it addresses by full textual path with a root name, and checks the results with direct
 * wide-function reads. FakePrompts records any message the operations would show. RealShellEntries
 * writes the program's startup, folder-command and browser menu entries at their real locations,
 * and its TearDown removes them all and checks that each is gone. FirstLoad checks that the store
 * and the operations share one value, and it restores that value afterwards.
 */
#include <windows.h>
#include <shlwapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/argument_text.h"
#include "shell/registry_operations.h"
#include "shell/shell_entries.h"
#include "unit/fakes.h"
#include "win/registry_settings_store.h"
#include "win/text.h"
#include "win/windows_code_page.h"
#include "win/windows_registry.h"
#include "win32/registry_scratch.h"
#include "win32/scratch_folder.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The whole content of a small file; empty when it cannot be read.
std::string FileText(const std::string& path) {
    // Reads at most 64 KiB with one ReadFile call; a failed read counts as zero bytes, so an
    // unreadable file and an empty one both give empty text.
    const HANDLE file = CreateFileW(win::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(65536, '\0');
    DWORD read = 0;
    if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
    CloseHandle(file);
    text.resize(read);
    return text;
}

// Gives count copies of piece; a count of zero or less gives empty text.
std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The registry operations on a key of the test's own.
struct RealRegistry : ::testing::Test {
    // scratch is declared first, so it is destroyed last, after registry and operations, and its
    // destructor removes everything they created below it.
    ScratchRegistryKey scratch;
    win::WindowsRegistry registry;
    win::WindowsCodePage codePage;
    FakePrompts prompts;
    // Members are initialised in declaration order, so registry, codePage and prompts exist before
    // operations takes them.
    shell::RegistryOperations operations{registry, codePage, prompts};

    // Gives the textual form that the operations parse; for example Path("A\\B") is
    // "HKEY_CURRENT_USER\\Software\\TkRegTest-<pid>-<n>\\A\\B", while Subkey gives the same place
    // relative to HKEY_CURRENT_USER for direct reads.
    std::string Path(const std::string& below = {}) const {
        return "HKEY_CURRENT_USER\\" + scratch.Subkey() + (below.empty() ? "" : "\\" + below);
    }
    std::string Subkey(const std::string& below = {}) const {
        return scratch.Subkey() + (below.empty() ? "" : "\\" + below);
    }
};

TEST_F(RealRegistry, CreatesKeysWithTheirParentsAndWritesValuesIntoExistingKeysOnly) {
    operations.WriteRegString(Path("A\\B"), "", "nowhere");  // no key: not created here
    // Checks the scratch key itself, not only A\\B, so a write that created any parent would also
    // fail.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Subkey()));

    operations.CreateRegKey(Path("A\\B"));
    operations.CreateRegKey(Path("A\\B"));  // an existing key is fine
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, Subkey("A\\B")));

    operations.WriteRegString(Path("A\\B"), "", "default text");
    operations.WriteRegString(Path("A\\B"), "Named", "Café €");
    operations.WriteRegDword(Path("A\\B"), "Contexts", 3);
    const auto byDefault = ReadRawValue(HKEY_CURRENT_USER, Subkey("A\\B"), "");
    const auto named = ReadRawValue(HKEY_CURRENT_USER, Subkey("A\\B"), "Named");
    const auto number = ReadRawValue(HKEY_CURRENT_USER, Subkey("A\\B"), "Contexts");
    ASSERT_TRUE(byDefault && named && number);
    EXPECT_EQ(byDefault->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(byDefault->bytes, WideBytes("default text"));
    EXPECT_EQ(named->bytes, WideBytes("Café €"));  // through code page 1252 and back whole
    EXPECT_EQ(number->type, static_cast<DWORD>(REG_DWORD));
    // 3 stored as a four-byte little-endian DWORD.
    EXPECT_EQ(number->bytes, std::string("\x03\0\0\0", 4));

    EXPECT_EQ(operations.ReadRegString(Path("A\\B"), "Named"), "Café €");
    EXPECT_EQ(operations.ReadRegString(Path("A\\B"), ""), "default text");
    EXPECT_EQ(operations.ReadRegString(Path("A\\B"), "Contexts"), "");  // a number is no text
    EXPECT_EQ(operations.ReadRegString(Path("A\\B"), "Missing"), "");
    EXPECT_EQ(operations.ReadRegString(Path("A\\Missing"), "Named"), "");
    // None of these calls, including the reads of missing keys and values, may show a message.
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(RealRegistry, DeletesAKeyOnlyOnceItsSubkeysAreGone) {
    operations.CreateRegKey(Path("Entry\\command"));
    // DeleteRegKey is expected to leave a key that still has subkeys, so Entry\\command survives
    // this call.
    operations.DeleteRegKey(Path("Entry"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Subkey("Entry\\command")));
    operations.DeleteRegKey(Path("Entry\\command"));
    operations.DeleteRegKey(Path("Entry"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Subkey("Entry")));
    // Deleting Entry must not take the scratch key above it.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Subkey()));
    operations.DeleteRegKey(Path("Entry"));  // already gone: nothing happens
    operations.DeleteRegKey("HKEY_CURRENT_USER");  // the root key itself is never deleted
    // Software still being there shows that the root key kept its content.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(RealRegistry, ReadsTextUpTo254CodePageBytesWithoutLeadingBlanks) {
    operations.CreateRegKey(Path());
    // Each pair is stored text and expected read. Leading blanks are dropped and trailing ones
    // kept. Text of 255 or more code-page bytes reads as empty, so 254 'x' come back whole and 255
    // give "".
    const std::pair<std::string, std::string> cases[] = {
        {" True", "True"},
        {"   spaced out ", "spaced out "},
        {std::string(254, 'x'), std::string(254, 'x')},
        {std::string(255, 'x'), ""},
        {std::string(1000, 'x'), ""},
        {Repeat("é", 254), Repeat("é", 254)},  // one byte each in the code page
        {Repeat("é", 255), ""},
        // Characters that the code page lacks come back whole; each counts as one byte.
        {"Łódź 中文", "Łódź 中文"},
        {Repeat("中", 254), Repeat("中", 254)},
        {Repeat("中", 255), ""},
    };
    for (const auto& [stored, read] : cases) {
        // Every case overwrites the same value, and the streamed size names the case that failed.
        operations.WriteRegString(Path(), "Value", stored);
        EXPECT_EQ(operations.ReadRegString(Path(), "Value"), read) << stored.size();
    }
}

TEST_F(RealRegistry, ReadsStringsOfOddShapesThatAnotherProgramStored) {
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
        std::string read;
    };
    // Data that WriteRegString would never write. One byte or none reads as empty, and an odd
    // trailing byte or text after a NUL is dropped. Expandable text comes back unexpanded,
    // multi-strings and binary data read as empty, and 2^20 characters exceed the length limit.
    const Case cases[] = {
        {"NoNul", REG_SZ, WideBytes(" True", false), "True"},
        {"OddByte", REG_SZ, WideBytes("True", false) + "x", "True"},
        {"TextAfterNul", REG_SZ, WideBytes("One") + WideBytes("Two"), "One"},
        {"OneByte", REG_SZ, "x", ""},
        {"Empty", REG_SZ, "", ""},
        {"Expand", REG_EXPAND_SZ, WideBytes("%TEMP%"), "%TEMP%"},
        {"Multi", REG_MULTI_SZ, WideBytes("a") + WideBytes(""), ""},
        {"Binary", REG_BINARY, WideBytes("True"), ""},
        {"Long", REG_SZ, WideBytes(std::string(1 << 20, 'x')), ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, Subkey(), c.name, c.type, c.bytes)) << c.name;
        EXPECT_EQ(operations.ReadRegString(Path(), c.name), c.read) << c.name;
    }
}

TEST_F(RealRegistry, AMalformedPathIsShownAndChangesNothing) {
    // An all lower-case root name is expected to be shown as malformed, giving the first of the
    // two prompts.
    operations.CreateRegKey("hkey_current_user\\" + scratch.Subkey());
    operations.CreateRegKey(Path() + "\\");
    operations.CreateRegKey("HKEY_current_user\\" + scratch.Subkey());  // no such root: silent
    // None of the three calls may create the scratch key.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Subkey()));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1], (FakePrompts::Shown{"message", "Incorrect Format:\n\n" + Path() + "\\",
                                                    "Tovrin Kits 1.0"}));
}

TEST_F(RealRegistry, AKeyThatCannotBeCreatedLeavesTheFollowingStepsToRun) {
    // Below a volatile key the registry refuses a lasting key.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win::Widen(Subkey()).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The create and the write below it fail against the volatile parent; the test then checks
    // that a later call on the parent still takes effect.
    operations.CreateRegKey(Path("Lasting"));
    operations.WriteRegString(Path("Lasting"), "", "x");
    operations.WriteRegString(Path(), "After", "written");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Subkey("Lasting")));
    EXPECT_EQ(operations.ReadRegString(Path(), "After"), "written");
}

// The program's own entries, at their real places in the test prefix; each test removes them.
struct RealShellEntries : ::testing::Test {
    // kRun and the two menu keys are relative to HKEY_CURRENT_USER, and kExplorer is relative to
    // HKEY_CLASSES_ROOT.
    static constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char* kExplorer = "Folder\\Shell\\Add To Tovrinkit";
    static constexpr const char* kAddTo = "Software\\Microsoft\\Internet Explorer\\MenuExt\\Add To Tovrinkit";
    static constexpr const char* kMenu = "Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu";

    win::WindowsRegistry registry;
    win::WindowsCodePage codePage;
    FakePrompts prompts;
    // The blank and the "é" in the folder require commands to be quoted and text to get through
    // the code page whole.
    std::string folder = "C:\\Program Files\\Tovrin Kits é";
    shell::ShellEntries entries{registry, codePage, prompts, folder};

    // Removes all three kinds of entry even when a test already did, since removing what is absent
    // must do nothing. It then checks that each is gone and that no prompt appeared at any point
    // in the test.
    void TearDown() override {
        entries.SetStartupEntry("", "Remove");
        entries.SetExplorerCommand("remove");
        entries.SetBrowserEntries("remove");
        EXPECT_FALSE(ReadRawValue(HKEY_CURRENT_USER, kRun, "TovrinKits"));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kExplorer));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kAddTo));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMenu));
        EXPECT_THAT(prompts.shown, IsEmpty());
    }
    std::optional<RawValue> Value(HKEY root, const std::string& key, const std::string& name) {
        return ReadRawValue(root, key, name);
    }
};

TEST_F(RealShellEntries, TheStartupEntryIsAddedOnlyForAddAndRemovedOtherwise) {
    const std::string command = shell::StartupCommand(folder);
    // Only the exact word "Add" adds; other words remove.
    entries.SetStartupEntry(command, "Add");
    auto value = Value(HKEY_CURRENT_USER, kRun, "TovrinKits");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->bytes, WideBytes("\"C:\\Program Files\\Tovrin Kits é\\TovrinKits.exe\" /m"));

    entries.SetStartupEntry(command, "add");  // lower case removes
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, kRun, "TovrinKits"));
    // Removing the value keeps the Run key, which also holds values the test does not own.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kRun));
    entries.SetStartupEntry(command, "Remove");  // nothing left to remove: nothing happens
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, kRun, "TovrinKits"));
}

TEST_F(RealShellEntries, TheStartupEntryCreatesAMissingRunKey) {
    // Take the Run key away (keeping whatever the prefix had in it) to see it made again.
    struct SavedValue {
        std::wstring name;
        RawValue value;
    };
    std::vector<SavedValue> saved;
    HKEY key = nullptr;
    // If the Run key exists, every value in it is copied before the key is deleted, so that values
    // the test does not own can be written back afterwards.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Widen(kRun).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            wchar_t name[16384];
            DWORD nameLength = 16384, type = 0, size = 0;
            // The first call only asks for the data size; past the last value it fails, which ends
            // the loop.
            if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            SavedValue value{name, {type, std::string(size, '\0')}};
            // The first call replaced nameLength with the name's length, so it is reset to the
            // buffer size before the second call.
            nameLength = 16384;
            RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE*>(value.value.bytes.data()), &size);
            saved.push_back(std::move(value));
        }
        RegCloseKey(key);
        ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, win::Widen(kRun).c_str()), ERROR_SUCCESS);
    }
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kRun));

    entries.SetStartupEntry(shell::StartupCommand("C:\\Tk"), "Add");
    const auto value = Value(HKEY_CURRENT_USER, kRun, "TovrinKits");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, WideBytes("\"C:\\Tk\\TovrinKits.exe\" /m"));

    // Writes the saved values back but skips the program's own name, whose new value TearDown
    // removes.
    for (const auto& [name, raw] : saved) {
        if (name != L"TovrinKits") WriteRawValue(HKEY_CURRENT_USER, kRun, win::Narrow(name), raw.type, raw.bytes);
    }
}

TEST_F(RealShellEntries, AProgramFolderOutsideTheCodePageIsWrittenWhole) {
    // "Ł" and "中" are not in code page 1252: the entries must still name the real executable.
    const std::string other = "C:\\Users\\Łukasz\\Tovrin 中文";
    // A second entries object for the other folder writes the same keys, so TearDown's removal
    // through entries clears them too.
    shell::ShellEntries outside{registry, codePage, prompts, other};
    outside.SetStartupEntry(shell::StartupCommand(other), "Add");
    outside.SetExplorerCommand("add");
    outside.SetBrowserEntries("add");
    const auto run = Value(HKEY_CURRENT_USER, kRun, "TovrinKits");
    const auto command = Value(HKEY_CLASSES_ROOT, std::string(kExplorer) + "\\command", "");
    const auto script = Value(HKEY_CURRENT_USER, kMenu, "");
    ASSERT_TRUE(run && command && script);
    // The startup command ends in /m, the folder command passes %1, and the menu entry names a
    // script below the folder; each keeps every character of the folder.
    EXPECT_EQ(run->bytes, WideBytes("\"" + other + "\\TovrinKits.exe\" /m"));
    EXPECT_EQ(command->bytes, WideBytes("\"" + other + "\\TovrinKits.exe\" %1"));
    EXPECT_EQ(script->bytes, WideBytes(other + "\\IE\\Tovrinkitmenu.html"));
}

TEST_F(RealShellEntries, TheShellStartsTheProgramInAFolderWithBlanksAndHandsItTheFolder) {
    // Unquoted, "...\\Tovrin Kits\\TovrinKits.exe %1" reads as "...\\Tovrin" with arguments, and a
    // "Tovrin.exe" beside the program folder would be started in its place.
    ScratchFolder scratch;
    const std::string programFolder = scratch.Path("Tovrin Kits");
    const std::string target = scratch.Path("Some Folder");
    ASSERT_TRUE(CreateDirectoryW(win::Widen(programFolder).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(win::Widen(target).c_str(), nullptr));
    // Takes tk_echo_command_line.exe from beside the running test executable and copies it as the
    // program and as the decoy Tovrin.exe; the test then reads each copy's command line from its
    // path plus ".txt".
    std::wstring helper(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the number of characters it wrote, so resize trims the padding.
    helper.resize(GetModuleFileNameW(nullptr, helper.data(), MAX_PATH));
    helper = helper.substr(0, helper.find_last_of(L'\\') + 1) + L"tk_echo_command_line.exe";
    ASSERT_TRUE(CopyFileW(helper.c_str(), win::Widen(programFolder + "\\TovrinKits.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(helper.c_str(), win::Widen(scratch.Path("Tovrin.exe")).c_str(), FALSE));

    shell::ShellEntries placed{registry, codePage, prompts, programFolder};
    placed.SetExplorerCommand("add");
    const std::wstring verb = L"Add To Tovrinkit";
    const std::wstring file = win::Widen(target);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS returns a process handle to wait on, and FLAG_NO_UI stops the shell from
    // showing error dialogs.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExW(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // Waits up to 30 seconds, so the output file is complete before it is read.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);

    EXPECT_EQ(FileText(scratch.Path("Tovrin.exe.txt")), "");  // the decoy never ran
    const std::string module = programFolder + "\\TovrinKits.exe";
    const std::string line = FileText(module + ".txt");
    // Expects the quoted executable path, one blank, then the target as %1 expanded; ArgumentText
    // must then recover the target from that line.
    EXPECT_EQ(line, "\"" + module + "\" " + target);
    EXPECT_EQ(ArgumentText(line, module), target);
}

TEST_F(RealShellEntries, TheExplorerCommandQuotesTheExecutableAndIsRemovedCommandFirst) {
    entries.SetExplorerCommand("add");
    entries.SetExplorerCommand("ADD");  // twice: one entry, the same data
    const std::string command = std::string(kExplorer) + "\\command";
    const auto value = Value(HKEY_CLASSES_ROOT, command, "");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->bytes, WideBytes("\"C:\\Program Files\\Tovrin Kits é\\TovrinKits.exe\" %1"));
    // The command key holds no value of its own; "command" holds the one default value.
    EXPECT_FALSE(Value(HKEY_CLASSES_ROOT, kExplorer, ""));
    // Starts at 99, so a RegQueryInfoKeyW call that left the count unset cannot pass as 1.
    DWORD values = 99;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, win::Widen(command).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    // The command key holds only its default value, even after two adds.
    EXPECT_EQ(values, 1u);

    entries.SetExplorerCommand("Remove");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, command));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kExplorer));
    // Folder\\Shell is shared, so only the program's key and its command subkey may go.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Folder\\Shell"));
}

TEST_F(RealShellEntries, TheBrowserEntriesNameTheirScriptsAndShowOnPagesAndImages) {
    entries.SetBrowserEntries("add");
    // A second add must still leave one default value and one Contexts value in each key.
    entries.SetBrowserEntries("add");
    const std::pair<const char*, std::string> expected[] = {
        {kAddTo, folder + "\\IE\\TovrinAddTo.html"},
        {kMenu, folder + "\\IE\\Tovrinkitmenu.html"},
    };
    for (const auto& [key, script] : expected) {
        const auto byDefault = Value(HKEY_CURRENT_USER, key, "");
        const auto contexts = Value(HKEY_CURRENT_USER, key, "Contexts");
        ASSERT_TRUE(byDefault && contexts) << key;
        EXPECT_EQ(byDefault->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(byDefault->bytes, WideBytes(script));
        EXPECT_EQ(contexts->type, static_cast<DWORD>(REG_DWORD));
        // 3 stored as a four-byte little-endian DWORD.
        EXPECT_EQ(contexts->bytes, std::string("\x03\0\0\0", 4));
    }
    entries.SetBrowserEntries("remove");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kAddTo));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMenu));
    // The shared MenuExt parent must survive the removal.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\MenuExt"));
    entries.SetBrowserEntries("remove");  // removing what is not there does nothing
}

// "FirstLoad" is one value, whether reached through the settings store or the registry operations.
struct FirstLoad : ::testing::Test {
    // kSettings is the subkey for direct access, and kPath is the same place in the operations'
    // textual form.
    static constexpr const char* kSettings = "Software\\Tovrinkits\\Settings";
    static constexpr const char* kPath = "HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings";
    win::RegistrySettingsStore store;
    win::WindowsRegistry registry;
    win::WindowsCodePage codePage;
    FakePrompts prompts;
    shell::RegistryOperations operations{registry, codePage, prompts};
    // Captured when the fixture is built, before the test body runs, so TearDown can write the old
    // value back or delete the value if it did not exist.
    std::optional<RawValue> before = ReadRawValue(HKEY_CURRENT_USER, kSettings, "FirstLoad");

    // The prefix is shared with the program's own tests: leave the value as it was.
    void TearDown() override {
        if (before) {
            WriteRawValue(HKEY_CURRENT_USER, kSettings, "FirstLoad", before->type, before->bytes);
        } else {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Widen(kSettings).c_str(), 0, KEY_SET_VALUE, &key) ==
                ERROR_SUCCESS) {
                RegDeleteValueW(key, L"FirstLoad");
                RegCloseKey(key);
            }
        }
    }
};

TEST_F(FirstLoad, TheStoreAndTheRegistryOperationsSeeOneValue) {
    // The value is stored through the store with a leading blank; the operations drop that blank
    // on read, and a different case in the path and the value name still reaches it.
    store.WriteSetting("TovrinKits", "Settings", "FirstLoad", " True");
    EXPECT_EQ(operations.ReadRegString(kPath, "FirstLoad"), "True");
    EXPECT_EQ(operations.ReadRegString("HKEY_CURRENT_USER\\Software\\TOVRINKITS\\settings", "firstload"), "True");
    // The write through the operations must be visible to the store under either spelling of the
    // application name and in any case of section and key.
    operations.WriteRegString(kPath, "FirstLoad", "False");
    EXPECT_EQ(store.ReadSetting("Tovrinkits", "Settings", "FirstLoad", ""), "False");
    EXPECT_EQ(store.ReadSetting("TovrinKits", "SETTINGS", "FIRSTLOAD", ""), "False");
    EXPECT_THAT(prompts.shown, IsEmpty());
}

}  // namespace
