#pragma once

#include <string>
#include <utility>
#include <vector>

// Keys of one section and the texts to store under them, saved together.
using SettingValues = std::vector<std::pair<std::string, std::string>>;

// Per-user text settings addressed by application, section and key. Texts are UTF-8.
//
// What a store keeps between calls is its own. The registry store keeps nothing: every call
// goes to the registry, so a read gives what another program wrote a moment before. The INI
// store keeps each application's file as it last read it, and before each read reads it again
// if its length or time of change differ (a save it could not write stays held, and its reads
// give the values held). The tests' store is nothing but what it keeps.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored value, or `defaultValue` when the application, section or key is missing
    // or the store cannot be read.
    virtual std::string GetSetting(const std::string& application, const std::string& section,
                                   const std::string& key,
                                   const std::string& defaultValue) const = 0;

    // Stores each value under its key, creating the application's and section's entries as
    // needed and replacing any earlier values; the section's other keys keep theirs. The values
    // are written as closely together as the store allows, which differs: the INI store puts a
    // whole new file in place at once, so a program killed meanwhile leaves all of them as they
    // were or all of them new; the registry takes one value at a time, so a kill between two
    // can leave the first new and the later ones as they were. A store that cannot be written
    // at all keeps what it had.
    virtual void SaveSettings(const std::string& application, const std::string& section,
                              const SettingValues& values) = 0;

    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) {
        SaveSettings(application, section, {{key, value}});
    }
};
