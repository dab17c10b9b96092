/*
 * Helpers for release tests that install the program, uninstall it and then search for what it
 * left behind. Each search walks a whole tree, the registry under HKCU and HKLM or the folders of
 * profiles, common data and program files, and gathers every key path, value or file path whose
 * text contains "tovrin", ".tkm" or an extra word, ignoring case, into a sorted set. Installing
 * runs the setup named by TK_SETUP with /S and waits for it to end. Uninstalling runs the quiet
 * command stored under kUninstallKey, waits for Un.exe to end and then checks that the key is
 * gone.
 */
#include "release/installation.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "e2e/process.h"

namespace {

// One minute bounds the installer, the uninstaller and the wait for Un.exe to end.
constexpr DWORD kInstallTimeoutMs = 60000;

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// Matches a text when its lowercase form contains any needle; an empty extra adds no needle,
// because an empty needle would match every text.
class TraceMatcher {
public:
    explicit TraceMatcher(const std::wstring& extra) : needles_{L"tovrin", L".tkm"} {
        if (!extra.empty()) needles_.push_back(Lower(extra));
    }
    bool operator()(const std::wstring& text) const {
        const std::wstring lower = Lower(text);
        return std::any_of(needles_.begin(), needles_.end(),
                           [&](const std::wstring& needle) { return lower.find(needle) != std::wstring::npos; });
    }

private:
    std::vector<std::wstring> needles_;
};

// A value's data as text: strings as they are (the pieces of a multi-string joined by "|"),
// anything else as its size.
std::wstring DataText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
    // Any type other than the three string types is shown only by its size, so a REG_DWORD reads
    // as "<4 bytes>".
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return L"<" + std::to_wstring(size) + L" bytes>";
    // The size is in bytes, so it is halved for wide characters. A REG_MULTI_SZ holding "a\0b\0\0"
    // loses its trailing nulls and becomes "a|b".
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    std::replace(text.begin(), text.end(), L'\0', L'|');
    return text;
}

void CollectKeyTraces(HKEY root, const std::wstring& rootName, const std::wstring& subkey, const TraceMatcher& matches,
                      std::set<std::wstring>& found) {
    HKEY key = nullptr;
    // A key that cannot be opened for reading is skipped together with everything below it.
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    const std::wstring path = rootName + (subkey.empty() ? L"" : L"\\" + subkey);
    // The key's own path is recorded when its path matches, even if it holds no values.
    if (matches(subkey)) found.insert(path);
    // The name buffer fits the longest registry name, and the data buffer fits 64 KiB. Both
    // lengths are reset before each call because the call writes the real lengths back into them.
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(65536);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG result = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // Any other error, such as data larger than the buffer, skips only this value; the index
        // still moves on.
        if (result != ERROR_SUCCESS) continue;  // a value too large to look at holds nothing of ours
        const std::wstring valueName(name.data(), nameLength);
        const std::wstring text = DataText(type, data, size);
        // Every value under a matching key is recorded as well, together with its name and text.
        if (matches(subkey) || matches(valueName) || matches(text)) found.insert(path + L" [" + valueName + L"] = " + text);
    }
    // The child names are read first and the key is closed before recursing, so open handles do
    // not pile up with depth.
    std::vector<std::wstring> children;
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        const LONG result = RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        // Any result other than success ends the listing, including ERROR_NO_MORE_ITEMS.
        if (result != ERROR_SUCCESS) break;
        children.emplace_back(name.data(), nameLength);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children) {
        // The performance counters' texts are made on demand, slowly, and hold nothing of ours.
        if (Lower(child) == L"perflib") continue;
        CollectKeyTraces(root, rootName, subkey.empty() ? child : subkey + L"\\" + child, matches, found);
    }
}

// Whole paths are matched, so every file below a matching folder is recorded too.
void CollectFileTraces(const std::wstring& folder, const TraceMatcher& matches, std::set<std::wstring>& found) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (matches(path)) found.insert(path);
        // Links to other places (Wine's own folder links) are not followed.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            CollectFileTraces(path, matches, found);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

std::wstring Environment(const wchar_t* name) {
    // 32768 characters holds the largest environment value. An unset variable returns 0, so the
    // value is resized to empty.
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// The command line is taken by value because CreateProcessW may write into its buffer. The result
// is nullopt when the process cannot start or does not end in time; in that case it is ended with
// exit code 99 first.
std::optional<DWORD> RunToEnd(std::wstring commandLine, DWORD timeoutMs) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return std::nullopt;
    CloseHandle(info.hThread);
    const UniqueHandle process(info.hProcess);
    if (!PumpUntil([&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }, timeoutMs)) {
        TerminateProcess(process.get(), 99);
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

std::optional<std::wstring> RegText(HKEY root, const std::wstring& subkey, const std::wstring& name) {
    std::vector<wchar_t> buffer(32768);
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    // An empty name reads the key's default value. RRF_NOEXPAND returns %VAR% text as stored. A
    // missing value, a non-string value or one longer than the buffer gives nullopt.
    if (RegGetValueW(root, subkey.c_str(), name.empty() ? nullptr : name.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer.data());
}

bool RegKeyExists(HKEY root, const std::wstring& subkey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void RegWriteText(HKEY root, const std::wstring& subkey, const std::wstring& name, const std::wstring& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size counts the terminating null. A failure to create the key or to write the value goes
    // unreported.
    RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // Any failure gives an empty path.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::wstring& folder) {
    for (const std::wstring& name : FolderEntries(folder)) {
        const std::wstring inside = folder + L"\\" + name;
        // Attributes are cleared first so that read-only files and folders can be deleted. Failed
        // deletions are ignored, so the folder may remain.
        SetFileAttributesW(inside.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (FolderExists(inside)) {
            RemoveTree(inside);
        } else {
            DeleteFileW(inside.c_str());
        }
    }
    RemoveDirectoryW(folder.c_str());
}

std::set<std::wstring> FolderEntries(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::optional<DWORD> InstallSilently(const std::wstring& folder) {
    // "/D=" comes last and unquoted: the installer takes the rest of the line as the folder.
    std::wstring line = L"\"" + Environment(L"TK_SETUP") + L"\" /S";
    // An empty folder leaves the installer's default. For example, the folder "C:\Program Files\T"
    // gives "\"<setup>\" /S /D=C:\Program Files\T".
    if (!folder.empty()) line += L" /D=" + folder;
    return RunToEnd(line, kInstallTimeoutMs);
}

bool ProcessRuns(const std::wstring& imageName) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = Lower(entry.szExeFile) == Lower(imageName);
    CloseHandle(snapshot);
    return found;
}

bool RunUninstaller(const std::wstring& commandLine) {
    // The copy has started by the time the uninstaller ends.
    if (RunToEnd(commandLine, kInstallTimeoutMs) != 0u) return false;
    // After a zero exit code, waits until no process named Un.exe is left. A failed start or a
    // timeout gives nullopt, which is not equal to 0, so the result is false.
    return PumpUntil([] { return !ProcessRuns(L"Un.exe"); }, kInstallTimeoutMs);
}

bool UninstallSilently() {
    const std::optional<std::wstring> quiet = RegText(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString");
    // All three checks must hold, and they are made in order: the quiet command exists, the
    // uninstaller succeeds and the uninstall key is gone afterwards.
    return quiet && RunUninstaller(*quiet) && !RegKeyExists(HKEY_CURRENT_USER, kUninstallKey);
}

std::set<std::wstring> RegistryTraces(const std::wstring& extra) {
    const TraceMatcher matches(extra);
    std::set<std::wstring> found;
    CollectKeyTraces(HKEY_CURRENT_USER, L"HKCU", L"", matches, found);
    CollectKeyTraces(HKEY_LOCAL_MACHINE, L"HKLM", L"", matches, found);
    return found;
}

std::set<std::wstring> FileTraces(const std::wstring& extra) {
    const TraceMatcher matches(extra);
    std::set<std::wstring> found;
    const std::wstring profile = ShellFolder(CSIDL_PROFILE);
    const std::wstring profiles = profile.substr(0, profile.find_last_of(L'\\'));  // every account's folder
    for (const std::wstring& folder : {profiles, ShellFolder(CSIDL_COMMON_APPDATA), ShellFolder(CSIDL_PROGRAM_FILES)})
        CollectFileTraces(folder, matches, found);
    return found;
}
