#pragma once

#include "settings/settings_store.h"

// Settings in the current user's registry: HKEY_CURRENT_USER\Software\<application>\<section>,
// one string value per key. A key that cannot be read gives the default and a value that
// cannot be written is dropped: the program goes on with what it has.
class RegistrySettingsStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) const override;
    using SettingsStore::SaveSetting;
    void SaveSettings(const std::string& application, const std::string& section,
                      const SettingValues& values) override;
};
