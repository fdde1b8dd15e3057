#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "settings/settings_store.h"

// The tests' store: it lives as long as the object, and it counts its writes and can lose
// them as a killed program would, so that the windows' logic is tested without a registry or
// a file.
class MemorySettingsStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) const override;
    using SettingsStore::SaveSetting;
    void SaveSettings(const std::string& application, const std::string& section,
                      const SettingValues& values) override;

    // How many writes have reached the store.
    std::size_t WriteCount() const { return writes_; }

    // Stands for a program killed after `writes` more writes: every later one is lost.
    void LoseWritesAfter(std::size_t writes) { writesLeft_ = writes; }

private:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
    std::size_t writes_ = 0;
    std::size_t writesLeft_ = std::numeric_limits<std::size_t>::max();
};
