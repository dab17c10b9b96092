#pragma once
// The settings store in the registry: HKEY_CURRENT_USER\Software\<application>\<section>, one
// REG_SZ value per key. The registry compares key and value names without regard to case, which
// gives the store its case-insensitive application names.

#include "model/settings_store.h"

namespace win {

class RegistrySettingsStore final : public SettingsStore {
public:
    [[nodiscard]] std::string ReadSetting(std::string_view application, std::string_view section,
                                          std::string_view key, std::string_view fallback) const override;
    void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                      std::string_view text) override;
};

}  // namespace win
