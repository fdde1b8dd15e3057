#pragma once

#include "settings/settings_store.h"

// Settings in Qt's per-user INI file for the application (on Linux
// ~/.config/<application>/<application>.ini), one group per section. Each save is written
// through at once; a file that cannot be written leaves the program running on what it had.
class IniSettingsStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key,
                           const std::string& defaultValue) const override;
    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) override;
};
