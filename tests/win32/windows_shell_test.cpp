// The dispatcher's shell on the real platform: a document is opened through the class that its
// extension names in the registry's classes.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "win/text.h"
#include "win/windows_shell.h"
#include "win32/scratch_folder.h"

namespace {

constexpr wchar_t kExtensionKey[] = L".tkdispatchtest";
constexpr wchar_t kClassKey[] = L"TovrinKits.DispatchTest";

void SetDefault(const std::wstring& key, const std::wstring& text) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

std::string FileText(const std::string& path) {
    std::ifstream in(win::Widen(path).c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowsShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring helper(MAX_PATH, L'\0');
        helper.resize(GetModuleFileNameW(nullptr, helper.data(), MAX_PATH));
        helper = helper.substr(0, helper.find_last_of(L'\\') + 1) + L"tk_echo_command_line.exe";
        opener_ = scratch_.Path("opener.exe");
        ASSERT_TRUE(CopyFileW(helper.c_str(), win::Widen(opener_).c_str(), FALSE));
        SetDefault(kExtensionKey, L"TovrinKits.DispatchTest");
        SetDefault(std::wstring(kClassKey) + L"\\shell\\open\\command", L"\"" + win::Widen(opener_) + L"\" \"%1\"");
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kExtensionKey);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
    }

    // What the opener was started with, once it has written it.
    std::string OpenedWith() {
        const std::string written = opener_ + ".txt";
        for (int i = 0; i < 300 && GetFileAttributesW(win::Widen(written).c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(100);
        Sleep(200);  // the opener closes its file right after writing
        return FileText(written);
    }

    ScratchFolder scratch_;
    std::string opener_;
};

}  // namespace

// The path reaches the shell whole: UTF-8 inside, wide at the call, letters outside any code page.
TEST_F(WindowsShellTest, OpensADocumentWithItsClassesVerb) {
    const std::string document = scratch_.Path("Menu \xC3\xA9t\xC3\xA9 \xE2\x9C\x93.tkdispatchtest");
    std::ofstream(win::Widen(document).c_str()) << "text";
    win::WindowsShell shell;
    shell.Open(document, "open", 1);
    EXPECT_EQ(OpenedWith(), "\"" + opener_ + "\" \"" + document + "\"");
}

TEST_F(WindowsShellTest, TheDefaultVerbIsTheClasssOwn) {
    const std::string document = scratch_.Path("Page.tkdispatchtest");
    std::ofstream(win::Widen(document).c_str()) << "text";
    win::WindowsShell shell;
    EXPECT_TRUE(shell.Execute(document, "", 9));
    EXPECT_EQ(OpenedWith(), "\"" + opener_ + "\" \"" + document + "\"");
}

// A target that is gone is passed over: the shell answers a failure and shows no message box of
// its own (a test with a box up would hang until its time runs out).
TEST_F(WindowsShellTest, AMissingTargetFailsSilently) {
    win::WindowsShell shell;
    const std::string missing = scratch_.Path("gone.tkdispatchtest");
    EXPECT_FALSE(shell.Execute(missing, "open", 1));
    shell.Open(missing, "open", 1);
    EXPECT_EQ(GetFileAttributesW(win::Widen(opener_ + ".txt").c_str()), INVALID_FILE_ATTRIBUTES);
}
