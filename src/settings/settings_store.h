#pragma once

#include <string>
#include <utility>
#include <vector>

// Keys of one section and the texts to store under them, saved together.
using SettingValues = std::vector<std::pair<std::string, std::string>>;

// Per-user text settings addressed by application, section and key. Every call goes to the
// store at the moment it is made; nothing is cached. Texts are UTF-8.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored value, or `defaultValue` when the application, section or key is missing
    // or the store cannot be read.
    virtual std::string GetSetting(const std::string& application, const std::string& section,
                                   const std::string& key,
                                   const std::string& defaultValue) const = 0;

    // Stores each value under its key in one write, creating the application's and section's
    // entries as needed and replacing any earlier values: a program that dies meanwhile leaves
    // all of them as they were or all of them new. A store that cannot be written keeps what
    // it had.
    virtual void SaveSettings(const std::string& application, const std::string& section,
                              const SettingValues& values) = 0;

    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) {
        SaveSettings(application, section, {{key, value}});
    }
};
