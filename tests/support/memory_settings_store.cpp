/*
 * Keeps settings in a map under application, section and key together; a save is applied whole or
 * dropped whole.
 */
#include "memory_settings_store.h"

std::string MemorySettingsStore::GetSetting(const std::string& application,
                                            const std::string& section, const std::string& key,
                                            const std::string& defaultValue) const {
    const auto found = values_.find({application, section, key});
    return found == values_.end() ? defaultValue : found->second;
}

void MemorySettingsStore::SaveSettings(const std::string& application, const std::string& section,
                                       const SettingValues& values) {
    // A dropped save changes neither the values nor the write count, and the allowance stays at
    // zero.
    if (writesLeft_ == 0) return;
    --writesLeft_;
    for (const auto& [key, value] : values) values_[{application, section, key}] = value;
    ++writes_;
}
