/*
 * Declares the platform implementation of shell::Registry. Its open and create methods return
 * owning key pointers, null on failure. Its value methods accept only keys that it returned.
 */
#pragma once
// The real registry behind shell::Registry, through the wide functions of advapi32: names and text
// reach the registry whole, whatever the system code page is.

#include "shell/registry.h"

namespace win {

// Keeps no state of its own: each call goes straight to the registry, and an open key lasts as
// long as the pointer returned for it.
class WindowsRegistry final : public shell::Registry {
public:
    [[nodiscard]] std::unique_ptr<shell::RegistryKey> OpenKey(shell::RegRoot root, std::string_view subkey,
                                                              shell::RegAccess access) override;
    [[nodiscard]] std::unique_ptr<shell::RegistryKey> CreateKey(shell::RegRoot root, std::string_view subkey) override;
    // This and CreateKeyToSetValues both create a missing key or open an existing one; the second
    // asks for fewer rights, leaving out deletion and security changes.
    [[nodiscard]] std::unique_ptr<shell::RegistryKey> CreateKeyForAllAccess(shell::RegRoot root,
                                                                            std::string_view subkey) override;
    [[nodiscard]] std::unique_ptr<shell::RegistryKey> CreateKeyToSetValues(shell::RegRoot root,
                                                                           std::string_view subkey) override;
    [[nodiscard]] bool DeleteKey(shell::RegRoot root, std::string_view subkey) override;
    [[nodiscard]] bool SetString(shell::RegistryKey& key, std::string_view name, std::string_view text) override;
    [[nodiscard]] bool SetExpandableString(shell::RegistryKey& key, std::string_view name,
                                           std::string_view text) override;
    [[nodiscard]] bool SetDword(shell::RegistryKey& key, std::string_view name, std::uint32_t number) override;
    // Nothing when the value is missing or not a string.
    [[nodiscard]] std::optional<std::string> QueryString(shell::RegistryKey& key, std::string_view name) override;
    [[nodiscard]] bool DeleteValue(shell::RegistryKey& key, std::string_view name) override;
};

}  // namespace win
