/*
 * Lets end-to-end tests see the running program from another process. It covers the program's
 * folder (derived from the path the harness supplies), string settings under a per-user registry
 * key, whole files by path, and its windows found by class, caption and owning process. Messages
 * to those windows use a five-second send timeout, so a stuck program cannot stall a test.
 * RemoteItem owns one page of memory inside the program's process: each tree-view request is
 * written there, the tree fills it in its own address space, and the answer is read back.
 */
#include "e2e/outside.h"

#include <cstring>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "e2e/process.h"
#include "win/text.h"

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";

// Joins the root key and a section into one subkey path, so "WinPos" becomes the root followed by
// "\WinPos".
std::wstring SettingsSection(const wchar_t* section) {
    return std::wstring(kSettingsKey) + L"\\" + section;
}

}  // namespace

std::string ProgramFolder() {
    std::wstring path = ProgramPath();
    // The path is turned to backslashes only, so the last separator is found whichever kind the
    // harness used. With no separator at all, find_last_of gives npos and the whole path is kept.
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return win::Narrow(path.substr(0, path.find_last_of(L'\\')));
}

std::optional<std::string> Setting(const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[2048] = {};
    // The size is in bytes (4096 here), not characters. A longer value fails and reads as missing,
    // as does a value of any type other than REG_SZ.
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsSection(section).c_str(), key, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return win::Narrow(buffer);
}

void StoreSetting(const wchar_t* section, const wchar_t* key, const std::string& text) {
    HKEY opened = nullptr;
    // On failure ASSERT_EQ returns from this function, so no value is written and there is no key
    // to close.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SettingsSection(section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &opened, nullptr),
              ERROR_SUCCESS);
    const std::wstring wide = win::Widen(text);
    // The byte count includes the terminator: "1500" is five characters, so ten bytes.
    RegSetValueExW(opened, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

std::optional<std::string> ReadFile(const std::string& path) {
    // The path is widened so that UTF-8 names reach the file system intact, and binary mode keeps
    // CR LF pairs as they are.
    std::ifstream in(win::Widen(path).c_str(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(win::Widen(path).c_str(), std::ios::binary) << bytes;
}

void RemoveFile(const std::string& path) {
    DeleteFileW(win::Widen(path).c_str());
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    // On timeout or failure `answer` stays 0, which callers read as a zero result.
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 5000, &answer);
    return static_cast<LRESULT>(answer);
}

std::string WindowText(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    // The 512 counts the terminator, so at most 511 characters arrive. The zeroed buffer gives an
    // empty string when the send fails.
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
    return win::Narrow(text);
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

std::vector<HWND> WindowsOf(DWORD processId, const wchar_t* windowClass, const wchar_t* caption) {
    std::vector<HWND> found;
    // A null parent walks only top-level windows, and each step resumes after the previous match.
    for (HWND window = FindWindowExW(nullptr, nullptr, windowClass, caption); window;
         window = FindWindowExW(nullptr, window, windowClass, caption)) {
        if (ProcessOf(window) == processId) found.push_back(window);
    }
    return found;
}

HWND MessageBoxOf(DWORD processId, HWND other) {
    // #32770 is the system dialog class, which message boxes use.
    for (HWND box : WindowsOf(processId, L"#32770")) {
        if (box != other && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

std::string BoxText(HWND box) {
    std::string text;
    for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(box, child, L"Static", nullptr))
        text += WindowText(child);
    return text;
}

RemoteItem::RemoteItem(DWORD processId) {
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    // This allocates one page of 4096 bytes. When OpenProcess fails, memory_ stays null and both
    // queries return their fallbacks.
    if (process_) memory_ = VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
}

RemoteItem::~RemoteItem() {
    if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
}

std::string RemoteItem::Text(HWND tree, HTREEITEM item) {
    if (!memory_) return "<no memory>";
    auto* base = static_cast<char*>(memory_);
    TVITEMW request{};
    request.mask = TVIF_TEXT | TVIF_HANDLE;
    request.hItem = item;
    // The page holds the request at offset 0 and the text buffer from byte 512. 1024 characters
    // are 2048 bytes, ending at byte 2560, which is inside the page.
    request.pszText = reinterpret_cast<wchar_t*>(base + 512);
    request.cchTextMax = 1024;
    if (!WriteProcessMemory(process_, base, &request, sizeof request, nullptr)) return "<no write>";
    if (!Send(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(base))) return "<no item>";
    wchar_t text[1024] = {};
    // This reads two bytes less than the local buffer holds, so its last character stays zero and
    // the text is terminated even if the remote copy is not.
    if (!ReadProcessMemory(process_, base + 512, text, sizeof text - sizeof(wchar_t), nullptr)) return "<no read>";
    return win::Narrow(text);
}

std::optional<RECT> RemoteItem::LabelRect(HWND tree, HTREEITEM item) {
    if (!memory_) return std::nullopt;
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);  // the item goes in where the rectangle comes out
    if (!WriteProcessMemory(process_, memory_, &rect, sizeof rect, nullptr)) return std::nullopt;
    // wParam TRUE asks for the label's rectangle rather than the whole row. A zero answer means
    // the item is not visible.
    if (!Send(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(memory_))) return std::nullopt;
    if (!ReadProcessMemory(process_, memory_, &rect, sizeof rect, nullptr)) return std::nullopt;
    return rect;
}

bool RunOnHost(const std::vector<std::string>& arguments) {
    // Wine's own way to start a program of the host; on Windows there is none.
    using Spawn = LONG(WINAPI*)(char* const*, int);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto spawn = ntdll ? reinterpret_cast<Spawn>(reinterpret_cast<void (*)()>(
                                   GetProcAddress(ntdll, "__wine_unix_spawnvp")))
                             : nullptr;
    if (!spawn) return false;
    // The spawn call wants mutable char pointers, so the strings are copied and the list ends with
    // a null pointer.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Only a zero result counts as success.
    return spawn(argv.data(), 1) == 0;
}
