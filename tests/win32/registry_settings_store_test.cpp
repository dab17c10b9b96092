/*
 * Tests the registry-backed settings store against the real registry under
 * HKEY_CURRENT_USER\Software. Each fixture owns a scratch application key, and that key and every
 * section below it are deleted when the fixture is destroyed. Each test writes through the store
 * and then checks the stored value, read directly with the wide registry functions, or what the
 * store reads back. The tests cover value type and bytes, fallbacks for missing or non-string
 * values, names in any case, Unicode and long text, oddly shaped stored strings, refused writes
 * and empty names. A last test checks the program-folder helper against the path of the running
 * test executable.
 */
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "win/program_folder.h"
#include "win/registry_settings_store.h"
#include "win/text.h"
#include "win32/registry_scratch.h"

namespace {

// app is declared before store, so it is destroyed after the store, and its destructor then
// deletes every section the test wrote.
struct RegistryStore : ::testing::Test {
    ScratchRegistryKey app;
    win::RegistrySettingsStore store;

    // Reads straight from HKEY_CURRENT_USER\Software\<scratch>\<section>, where the store is
    // expected to place each setting, so the tests check the layout and not just a round trip.
    std::optional<RawValue> Raw(const std::string& section, const std::string& key) {
        return ReadRawValue(HKEY_CURRENT_USER, app.Subkey() + "\\" + section, key);
    }
};

TEST_F(RegistryStore, KeepsEachSettingAsAStringValueUnderSoftwareApplicationSection) {
    store.WriteSetting(app.Name(), "WinPos", "Left", "1500");
    const auto raw = Raw("WinPos", "Left");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw->bytes, WideBytes("1500"));  // with its terminating NUL
    EXPECT_EQ(store.ReadSetting(app.Name(), "WinPos", "Left", "0"), "1500");
}

TEST_F(RegistryStore, AnswersTheFallbackForWhatIsNotAStoredString) {
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "FirstLoad", "none"), "none");  // no key at all
    store.WriteSetting(app.Name(), "Settings", "Other", "x");
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "FirstLoad", "none"), "none");  // key, no value
    // The DWORD 7 is stored as its four raw bytes, and the store is expected to answer the
    // fallback rather than any text for it.
    const DWORD number = 7;
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, app.Subkey() + "\\Settings", "Number", REG_DWORD,
                              std::string(reinterpret_cast<const char*>(&number), sizeof number)));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "Number", "none"), "none");
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, app.Subkey() + "\\Settings", "Binary", REG_BINARY, "abc"));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "Binary", "none"), "none");
    // An empty stored text is a stored text, not a missing one.
    store.WriteSetting(app.Name(), "Settings", "WinHandle", "");
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "WinHandle", "none"), "");
}

TEST_F(RegistryStore, ApplicationSectionAndKeyNamesIgnoreCase) {
    store.WriteSetting(app.Name(), "Settings", "FirstLoad", "True");
    std::string upper = app.Name();
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(store.ReadSetting(upper, "SETTINGS", "firstload", ""), "True");
    store.WriteSetting(upper, "settings", "FIRSTLOAD", "False");
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "FirstLoad", ""), "False");
}

TEST_F(RegistryStore, TovrinkitsAndTovrinKitsAreOneApplication) {
    // The program's own application names, in a section of this test's own that is removed after.
    const std::string section = "TkStoreTest-" + std::to_string(GetCurrentProcessId());
    store.WriteSetting("Tovrinkits", section, "WinOnTop", "True");
    EXPECT_EQ(store.ReadSetting("TovrinKits", section, "WinOnTop", "False"), "True");
    store.WriteSetting("TovrinKits", section, "WinOnTop", "False");
    EXPECT_EQ(store.ReadSetting("Tovrinkits", section, "WinOnTop", "True"), "False");
    // The test uses only EXPECT checks, so this cleanup always runs, even after a failed check.
    SHDeleteKeyW(HKEY_CURRENT_USER, win::Widen("Software\\Tovrinkits\\" + section).c_str());
}

TEST_F(RegistryStore, AnyTextSurvivesWholeWhateverTheCodePage) {
    // A path with characters outside the system code page, and a value far beyond any buffer size
    // that the registry operations use.
    const std::string path = "C:\\Users\\Zoë\\Меню 中文\\😀 menu.tkm";
    store.WriteSetting(app.Name(), "Files", "LastOpen", path);
    EXPECT_EQ(store.ReadSetting(app.Name(), "Files", "LastOpen", ""), path);

    std::string longText;
    // Each piece starts with the two-byte UTF-8 "é", so the length in bytes differs from the
    // length in UTF-16 units over at least 100000 bytes.
    for (int i = 0; longText.size() < 100000; ++i) longText += "é" + std::to_string(i) + ";";
    store.WriteSetting(app.Name(), "Files", "Long", longText);
    EXPECT_EQ(store.ReadSetting(app.Name(), "Files", "Long", ""), longText);

    // A value with one character under the 255 bytes of the registry operations and one over.
    for (const std::size_t length : {254u, 255u, 256u, 2000u}) {
        const std::string text(length, 'x');
        // Every length overwrites the same value, so each read checks only the newest write.
        store.WriteSetting(app.Name(), "Files", "Edge", text);
        EXPECT_EQ(store.ReadSetting(app.Name(), "Files", "Edge", ""), text) << length;
    }
}

TEST_F(RegistryStore, ReadsStringsStoredWithoutTheirNulOrWithTextAfterIt) {
    const std::string subkey = app.Subkey() + "\\Settings";
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, subkey, "Bare", REG_SZ, WideBytes("True", false)));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "Bare", ""), "True");
    // A trailing odd byte cannot form a UTF-16 unit; the read is expected to drop it.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, subkey, "Odd", REG_SZ, WideBytes("True", false) + "x"));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "Odd", ""), "True");
    // The data has a NUL followed by more text, and the read is expected to stop at the first NUL.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, subkey, "Two", REG_SZ, WideBytes("One") + WideBytes("Two")));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "Two", ""), "One");
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, subkey, "Expand", REG_EXPAND_SZ, WideBytes("%TEMP%")));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "Expand", ""), "%TEMP%");  // as stored, not expanded
}

TEST_F(RegistryStore, AWriteThatCannotBeStoredPassesSilently) {
    // A volatile application key refuses the non-volatile section key below it.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win::Widen(app.Subkey()).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    store.WriteSetting(app.Name(), "Settings", "WinOnTop", "True");
    // The store reports nothing, so the test can only check that the section key never came to
    // exist.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, app.Subkey() + "\\Settings"));
    EXPECT_EQ(store.ReadSetting(app.Name(), "Settings", "WinOnTop", "False"), "False");
}

TEST_F(RegistryStore, AnEmptyApplicationOrSectionAddressesNothing) {
    store.WriteSetting(app.Name(), "", "Stray", "x");  // would otherwise land in the application's own key
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, app.Subkey()));
    EXPECT_EQ(store.ReadSetting(app.Name(), "", "Stray", "none"), "none");
    // Swapping the arguments puts an empty application name first, which must also address
    // nothing.
    EXPECT_EQ(store.ReadSetting("", app.Name(), "Stray", "none"), "none");
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutableWithoutATrailingBackslash) {
    wchar_t module[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    const std::string modulePath = win::Narrow(module);
    const std::string folder = win::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    // Rebuilds the module path from the folder and the module's file name; this matches only if
    // the folder is the executable's own and has no trailing backslash.
    EXPECT_EQ(folder + "\\" + modulePath.substr(modulePath.find_last_of('\\') + 1), modulePath);
    EXPECT_NE(GetFileAttributesW(win::Widen(folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
