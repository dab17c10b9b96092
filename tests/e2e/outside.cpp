#include "e2e/outside.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "e2e/process.h"
#include "win/text.h"

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Tovrinkits";

std::wstring SettingsSection(const wchar_t* section) {
    return std::wstring(kSettingsKey) + L"\\" + section;
}

}  // namespace

std::string ProgramFolder() {
    std::wstring path = ProgramPath();
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return win::Narrow(path.substr(0, path.find_last_of(L'\\')));
}

std::optional<std::string> Setting(const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[2048] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsSection(section).c_str(), key, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return win::Narrow(buffer);
}

void StoreSetting(const wchar_t* section, const wchar_t* key, const std::string& text) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SettingsSection(section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &opened, nullptr),
              ERROR_SUCCESS);
    const std::wstring wide = win::Widen(text);
    RegSetValueExW(opened, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

std::optional<std::string> ReadFile(const std::string& path) {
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
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 5000, &answer);
    return static_cast<LRESULT>(answer);
}

std::string WindowText(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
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
    for (HWND window = FindWindowExW(nullptr, nullptr, windowClass, caption); window;
         window = FindWindowExW(nullptr, window, windowClass, caption)) {
        if (ProcessOf(window) == processId) found.push_back(window);
    }
    return found;
}

HWND MessageBoxOf(DWORD processId, HWND other) {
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
