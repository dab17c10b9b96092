#pragma once
// The per-user settings store: text values addressed by application, section and key.
// Application names compare without regard to letter case ("Tovrinkits" and "TovrinKits" are one
// application); sections and keys likewise, as registry names do.

#include <string>
#include <string_view>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or `fallback` when nothing is stored under the key.
    [[nodiscard]] virtual std::string ReadSetting(std::string_view application, std::string_view section,
                                                  std::string_view key, std::string_view fallback) const = 0;
    // Stores the text; a failure to store passes silently, as every settings write does.
    virtual void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                              std::string_view text) = 0;
};
