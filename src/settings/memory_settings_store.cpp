#include "settings/memory_settings_store.h"

std::string MemorySettingsStore::GetSetting(const std::string& application,
                                            const std::string& section, const std::string& key,
                                            const std::string& defaultValue) const {
    const auto found = values_.find({application, section, key});
    return found == values_.end() ? defaultValue : found->second;
}

void MemorySettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                      const std::string& key, const std::string& value) {
    values_[{application, section, key}] = value;
    ++writes_;
}
