/*
 * Implements shell::Registry over the wide advapi32 calls. Each open or create method passes its
 * result code and handle to Opened. On success, Opened wraps the handle in an OpenedKey that
 * closes it when the returned pointer is destroyed; on failure it returns a null pointer. The
 * value methods take such a key back and reach its handle through Handle, so every key given to
 * them must come from this class. Names and text are widened for each call, and string data is
 * narrowed on the way back.
 */
#include "win/windows_registry.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "win/text.h"
#include "win/unique.h"

namespace win {

namespace {

using UniqueKey = Unique<HKEY, &RegCloseKey>;

// Owns exactly one open key handle, which is closed with RegCloseKey when the object is destroyed.
class OpenedKey final : public shell::RegistryKey {
public:
    explicit OpenedKey(UniqueKey key) : key_(std::move(key)) {}
    [[nodiscard]] HKEY get() const { return key_.get(); }

private:
    UniqueKey key_;
};

// Precondition: the key was made by Opened, because the downcast is not checked.
HKEY Handle(shell::RegistryKey& key) {
    return static_cast<OpenedKey&>(key).get();
}

// Maps each root to the platform's predefined key; a value outside the enumeration gives a null
// handle.
HKEY RootHandle(shell::RegRoot root) {
    switch (root) {
        case shell::RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case shell::RegRoot::CurrentUser: return HKEY_CURRENT_USER;
        case shell::RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        case shell::RegRoot::Users: return HKEY_USERS;
        case shell::RegRoot::PerformanceData: return HKEY_PERFORMANCE_DATA;
        case shell::RegRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
        case shell::RegRoot::DynData: return HKEY_DYN_DATA;
    }
    return nullptr;
}

// Any value outside the enumeration falls back to read-only access.
REGSAM AccessMask(shell::RegAccess access) {
    switch (access) {
        case shell::RegAccess::Read: return KEY_READ;
        case shell::RegAccess::Write: return KEY_WRITE;
        case shell::RegAccess::All: return KEY_ALL_ACCESS;
    }
    return KEY_READ;
}

std::unique_ptr<shell::RegistryKey> Opened(LONG result, HKEY key) {
    if (result != ERROR_SUCCESS) return nullptr;
    UniqueKey owned(key);  // closed even when the wrapper cannot be allocated
    return std::make_unique<OpenedKey>(std::move(owned));
}

// Both kinds are read the same way, so an expandable value comes back with its variables
// unexpanded.
bool IsString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

}  // namespace

// Opens only a key that already exists, with the mapped rights; the result is null when the key is
// absent or access is refused.
std::unique_ptr<shell::RegistryKey> WindowsRegistry::OpenKey(shell::RegRoot root, std::string_view subkey,
                                                             shell::RegAccess access) {
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(RootHandle(root), Widen(subkey).c_str(), 0, AccessMask(access), &key);
    return Opened(result, key);
}

// Opens the key if it exists and creates it otherwise, with the default rights of the older call.
std::unique_ptr<shell::RegistryKey> WindowsRegistry::CreateKey(shell::RegRoot root, std::string_view subkey) {
    HKEY key = nullptr;
    const LONG result = RegCreateKeyW(RootHandle(root), Widen(subkey).c_str(), &key);
    return Opened(result, key);
}

std::unique_ptr<shell::RegistryKey> WindowsRegistry::CreateKeyForAllAccess(shell::RegRoot root,
                                                                           std::string_view subkey) {
    HKEY key = nullptr;
    // Non-volatile, so a created key survives a restart.
    const LONG result = RegCreateKeyExW(RootHandle(root), Widen(subkey).c_str(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return Opened(result, key);
}

std::unique_ptr<shell::RegistryKey> WindowsRegistry::CreateKeyToSetValues(shell::RegRoot root,
                                                                          std::string_view subkey) {
    // Reading and writing values, making subkeys and watching for changes, but none of the
    // standard rights such as deleting the key or changing its security that KEY_ALL_ACCESS also
    // carries.
    constexpr REGSAM kAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |
                               KEY_NOTIFY | KEY_CREATE_LINK;
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExW(RootHandle(root), Widen(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        kAccess, nullptr, &key, nullptr);
    return Opened(result, key);
}

bool WindowsRegistry::DeleteKey(shell::RegRoot root, std::string_view subkey) {
    // An empty subkey would name the root key itself.
    if (subkey.empty()) return false;
    // The platform refuses to delete a key that still has subkeys, and this then returns false.
    return RegDeleteKeyW(RootHandle(root), Widen(subkey).c_str()) == ERROR_SUCCESS;
}

namespace {

bool SetText(HKEY key, std::string_view name, DWORD type, std::string_view text) {
    const std::wstring data = Widen(text);
    // The size counts the terminating null: "abc" widens to three units, so (3 + 1) * 2 = 8 bytes
    // are stored.
    return RegSetValueExW(key, Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

bool WindowsRegistry::SetString(shell::RegistryKey& key, std::string_view name, std::string_view text) {
    return SetText(Handle(key), name, REG_SZ, text);
}

bool WindowsRegistry::SetExpandableString(shell::RegistryKey& key, std::string_view name, std::string_view text) {
    return SetText(Handle(key), name, REG_EXPAND_SZ, text);
}

bool WindowsRegistry::SetDword(shell::RegistryKey& key, std::string_view name, std::uint32_t number) {
    const DWORD data = number;
    // The data is the four bytes of the number in memory order, as REG_DWORD expects.
    return RegSetValueExW(Handle(key), Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

std::optional<std::string> WindowsRegistry::QueryString(shell::RegistryKey& key, std::string_view name) {
    const std::wstring valueName = Widen(name);
    // The whole data, however long: the caller decides what is too long. When the value grows
    // between asking its size and reading it, ask again.
    for (;;) {
        DWORD type = 0;
        // The first query only measures: with no buffer it reports the type and the data size in
        // bytes.
        DWORD size = 0;
        if (RegQueryValueExW(Handle(key), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            !IsString(type)) {
            return std::nullopt;
        }
        // One character more than asked for, so that an odd byte count still fits.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
        // In and out: the buffer's byte size goes in and the number of bytes written comes back. A
        // 7-byte value gives 7 / 2 + 1 = 4 units, so 8 bytes are offered.
        DWORD length = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LONG result = RegQueryValueExW(Handle(key), valueName.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), &length);
        // The value grew after it was measured, so the loop measures it again; there is no limit
        // on the number of tries.
        if (result == ERROR_MORE_DATA) continue;
        // The type is checked again because the value may have been rewritten with another type
        // between the two queries.
        if (result != ERROR_SUCCESS || !IsString(type)) return std::nullopt;
        // Whole characters only: an odd last byte is no part of the text.
        return Narrow(std::wstring_view(buffer.data(), length / sizeof(wchar_t)));
    }
}

bool WindowsRegistry::DeleteValue(shell::RegistryKey& key, std::string_view name) {
    // Returns false for a name that does not exist, as for any other failure.
    return RegDeleteValueW(Handle(key), Widen(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace win
