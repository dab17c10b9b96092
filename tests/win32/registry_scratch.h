#pragma once
// Registry helpers for the tests: a key of the test's own under HKEY_CURRENT_USER\Software that is
// removed with everything below it afterwards, and direct reads that bypass the code under test.

#include <windows.h>
#include <shlwapi.h>

#include <optional>
#include <string>

#include "win/text.h"

// HKEY_CURRENT_USER\Software\<name>, unique per process and instance; deleted whole on destruction.
class ScratchRegistryKey {
public:
    ScratchRegistryKey()
        : name_("TkRegTest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++)) {}
    ~ScratchRegistryKey() { SHDeleteKeyW(HKEY_CURRENT_USER, win::Widen("Software\\" + name_).c_str()); }
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

    // The name directly under Software, usable as a settings application name.
    const std::string& Name() const { return name_; }
    // The subkey below HKEY_CURRENT_USER.
    std::string Subkey() const { return "Software\\" + name_; }

private:
    std::string name_;
    static inline int counter_ = 0;
};

struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;  // exactly the stored data
};

// A value as stored, read with the wide functions; nothing when the key or value is missing.
inline std::optional<RawValue> ReadRawValue(HKEY root, const std::string& subkey, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, win::Widen(subkey).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    RawValue value;
    DWORD size = 0;
    const std::wstring wideName = win::Widen(name);
    LONG result = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.bytes.assign(size, '\0');
        result = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    return value;
}

// Stores raw data as a value, creating the key; for shapes the program itself never writes.
inline bool WriteRawValue(HKEY root, const std::string& subkey, const std::string& name, DWORD type,
                          const std::string& bytes) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, win::Widen(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result = RegSetValueExW(key, win::Widen(name).c_str(), 0, type,
                                       reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

inline bool KeyExists(HKEY root, const std::string& subkey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, win::Widen(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The UTF-16 bytes of a text with its terminating NUL, as REG_SZ data is stored.
inline std::string WideBytes(const std::string& utf8, bool withNul = true) {
    std::wstring wide = win::Widen(utf8);
    if (withNul) wide.push_back(L'\0');
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}
