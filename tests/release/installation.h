#pragma once
// What the release tests do with the installer and look at afterwards: running the installer and
// the registered uninstaller, the registry and the folders as the user's account sees them, and
// every trace of the program left in either.

#include <windows.h>

#include <optional>
#include <set>
#include <string>

// The text of an environment variable (the test script names the release files in them).
std::wstring Environment(const wchar_t* name);

// Runs a command line and waits for its end, pumping messages; its exit code, or nothing when it
// could not start or ran past the time.
std::optional<DWORD> RunToEnd(std::wstring commandLine, DWORD timeoutMs);

// A string value as stored, or nothing when the key or the value is missing.
std::optional<std::wstring> RegText(HKEY root, const std::wstring& subkey, const std::wstring& name = {});
bool RegKeyExists(HKEY root, const std::wstring& subkey);
void RegWriteText(HKEY root, const std::wstring& subkey, const std::wstring& name, const std::wstring& text);

std::wstring ShellFolder(int csidl);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
void RemoveTree(const std::wstring& folder);
// The names directly inside a folder, sorted.
std::set<std::wstring> FolderEntries(const std::wstring& folder);

inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovrinKits";

// The installer run silently, into `folder` (empty: its default); answers its exit code.
std::optional<DWORD> InstallSilently(const std::wstring& folder = {});
// Runs an uninstaller's command line and waits until its copy in the temporary folder has ended
// too (the uninstaller starts that copy and ends at once). Answers whether all went so.
bool RunUninstaller(const std::wstring& commandLine);
// The uninstaller registered in the user's installed programs, run with its quiet command line
// as a management tool would. Answers false when there was none, it did not finish, or the entry
// is still there.
bool UninstallSilently();
// Answers whether a process of that image name (without path) runs.
bool ProcessRuns(const std::wstring& imageName);

// Every key, value name or text in the user's and the machine's registry, and every file or
// folder under the users' folders and the program folders, whose name or text holds "tovrin",
// ".tkm" or the extra text given (compared without regard to letter case).
std::set<std::wstring> RegistryTraces(const std::wstring& extra = {});
std::set<std::wstring> FileTraces(const std::wstring& extra = {});
