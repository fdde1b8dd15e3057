#pragma once

#include <map>
#include <string>
#include <tuple>

#include "settings/settings_store.h"

// A store that lives as long as the object: for tests, and a stand-in wherever no
// per-user store exists.
class MemorySettingsStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) const override;
    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) override;

    std::size_t WriteCount() const { return writes_; }

private:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
    std::size_t writes_ = 0;
};
