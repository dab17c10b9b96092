#include "win/registry_settings_store.h"

#include <windows.h>

#include <string>
#include <vector>

#include "win/errors.h"
#include "win/text.h"
#include "win/unique.h"

namespace win {

namespace {

using UniqueKey = Unique<HKEY, &RegCloseKey>;

// The wide form throughout, so that any text (a menu path in "LastOpen" above all) survives
// whatever the system code page is.
std::wstring SectionKey(std::string_view application, std::string_view section) {
    return L"Software\\" + Widen(application) + L"\\" + Widen(section);
}

// An empty application or section would address a key one level up, where other programs keep
// their own keys: such an address holds no settings.
bool IsAddress(std::string_view application, std::string_view section) {
    return !application.empty() && !section.empty();
}

}  // namespace

std::string RegistrySettingsStore::ReadSetting(std::string_view application, std::string_view section,
                                               std::string_view key, std::string_view fallback) const {
    if (!IsAddress(application, section)) return std::string(fallback);
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(application, section).c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS) {
        return std::string(fallback);
    }
    const UniqueKey sectionKey(opened);
    const std::wstring name = Widen(key);

    // The value is read whole, however long; when it grows between asking its size and reading
    // it, ask again.
    std::vector<wchar_t> buffer;
    for (;;) {
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueExW(sectionKey.get(), name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
            return std::string(fallback);
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::string(fallback);
        buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LONG result = RegQueryValueExW(sectionKey.get(), name.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string(fallback);
        // Stored text may lack its terminating NUL (or hold an odd byte); it ends at the first NUL
        // or at the end of the data.
        std::wstring_view text(buffer.data(), size / sizeof(wchar_t));
        if (const auto end = text.find(L'\0'); end != std::wstring_view::npos) text = text.substr(0, end);
        return Narrow(text);
    }
}

void RegistrySettingsStore::WriteSetting(std::string_view application, std::string_view section,
                                         std::string_view key, std::string_view text) {
    if (!IsAddress(application, section)) return;
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(application, section).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
        return;  // settings writes pass silently
    }
    const UniqueKey sectionKey(created);
    const std::wstring data = Widen(text);
    IgnoreFailure(RegSetValueExW(sectionKey.get(), Widen(key).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))));
}

}  // namespace win
