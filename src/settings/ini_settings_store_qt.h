#pragma once

#include <QSettings>

#include <map>
#include <memory>
#include <string>

#include "settings/settings_store.h"

// Settings in Qt's per-user INI file for the application (on Linux
// ~/.config/<application>/<application>.ini), one group per section. Every read first takes
// in what other programs may have written since, and every save is written through at once;
// a file that cannot be written leaves the program running on what it had.
class IniSettingsStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) const override;
    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) override;

private:
    // One open file per application: opening and parsing it anew for every key would cost
    // more than the rest of a window's start.
    QSettings& File(const std::string& application) const;

    mutable std::map<std::string, std::unique_ptr<QSettings>> files_;
};
