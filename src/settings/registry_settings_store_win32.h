#pragma once

#include "settings/settings_store.h"

// Settings in the current user's registry: HKEY_CURRENT_USER\Software\<application>\<section>,
// one string value per key. Nothing is kept between calls: each opens the section's key anew.
// A key that cannot be read gives the default and a value that cannot be written is dropped:
// the program goes on with what it has. A save of several keys writes their values one after
// another through one open key, which is as close together as the registry allows: it has no
// write of several values at once.
class RegistrySettingsStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) const override;
    using SettingsStore::SaveSetting;
    void SaveSettings(const std::string& application, const std::string& section,
                      const SettingValues& values) override;
};
