#pragma once
// The registry as the shell entries use it, one call per platform function. Key names, value names
// and text pass in UTF-8 and reach the registry whole: the program folder that the shell entries
// name may hold any character, also one that the system code page lacks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The predefined root keys that a full registry path can name.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, PerformanceData, CurrentConfig, DynData };

// What an opened key may be used for.
enum class RegAccess { Read, Write, All };

// An open key; destroying it closes it.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
};

class Registry {
public:
    virtual ~Registry() = default;

    // Opens an existing key; nothing when it does not exist or the access is refused.
    [[nodiscard]] virtual std::unique_ptr<RegistryKey> OpenKey(RegRoot root, std::string_view subkey,
                                                               RegAccess access) = 0;
    // Creates the key and any missing keys above it, or opens it when it exists.
    [[nodiscard]] virtual std::unique_ptr<RegistryKey> CreateKey(RegRoot root, std::string_view subkey) = 0;
    // As CreateKey, non-volatile and opened for all access.
    [[nodiscard]] virtual std::unique_ptr<RegistryKey> CreateKeyForAllAccess(RegRoot root,
                                                                             std::string_view subkey) = 0;
    // As CreateKey, non-volatile and opened to query and set values, create and list subkeys,
    // watch for changes and create links: what writing a value needs, and no more.
    [[nodiscard]] virtual std::unique_ptr<RegistryKey> CreateKeyToSetValues(RegRoot root, std::string_view subkey) = 0;
    // Deletes a key that has no subkeys.
    [[nodiscard]] virtual bool DeleteKey(RegRoot root, std::string_view subkey) = 0;

    // A string value (REG_SZ), stored with its terminating NUL; "" names the default value.
    [[nodiscard]] virtual bool SetString(RegistryKey& key, std::string_view name, std::string_view text) = 0;
    // A string value whose environment variables are expanded where it is used (REG_EXPAND_SZ),
    // stored with its terminating NUL.
    [[nodiscard]] virtual bool SetExpandableString(RegistryKey& key, std::string_view name, std::string_view text) = 0;
    // A 32-bit number (REG_DWORD).
    [[nodiscard]] virtual bool SetDword(RegistryKey& key, std::string_view name, std::uint32_t number) = 0;
    // The whole data of a string value as text (its terminating NUL included when it was stored
    // with one); nothing when it is missing or not a string.
    [[nodiscard]] virtual std::optional<std::string> QueryString(RegistryKey& key, std::string_view name) = 0;
    [[nodiscard]] virtual bool DeleteValue(RegistryKey& key, std::string_view name) = 0;
};

}  // namespace shell
