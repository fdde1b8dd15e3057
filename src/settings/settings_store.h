#pragma once

#include <string>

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

    // Stores `value`, creating the application's and section's entries as needed and
    // replacing any earlier value. A store that cannot be written keeps what it had.
    virtual void SaveSetting(const std::string& application, const std::string& section,
                             const std::string& key, const std::string& value) = 0;
};
