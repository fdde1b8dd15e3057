#pragma once

#include <QSettings>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "settings/settings_store.h"

// Settings in Qt's per-user INI file for the application (on Linux
// ~/.config/<application>/<application>.ini), one group per section. The file is kept as it
// was last read: every read first reads it again when its length or time of change differ, so
// it takes in what other programs wrote since (but for a save held, below, whose lock cannot
// be had). Every save is written through at once, as a
// whole new file put in place of the old by one rename (QSettings' own), so a save of several
// keys lands whole or not at all. A file that cannot be written leaves the program running on
// what it had: the values stay held in Qt, reads give them, and the next read tries the write
// again. The file stays its owner's: a run as another user (root with the user's home) reads it
// and leaves it as it is. The folder is XDG_CONFIG_HOME's only where that is an absolute path.
//
// Only a regular file, or a link that resolves to one, is read or written: a folder, a FIFO
// or a device in its place reads as no settings and is never replaced, and a link stays a
// link. A lock that another run left behind and that cannot be removed, or that is no file,
// ends a save at once; one held by a running program is waited for no longer than
// `lockWait`, and then the save is dropped.
class IniSettingsStore final : public SettingsStore {
public:
    static constexpr std::chrono::milliseconds kLockWait{1000};

    explicit IniSettingsStore(std::chrono::milliseconds lockWait = kLockWait)
        : lockWait_(lockWait) {}

    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) const override;
    using SettingsStore::SaveSetting;
    void SaveSettings(const std::string& application, const std::string& section,
                      const SettingValues& values) override;

private:
    // One open file per application: opening and parsing it anew for every key would cost
    // more than the rest of a window's start. Nothing while the file is not one to read.
    QSettings* File(const std::string& application) const;
    // Whether the running user owns what a save at `path` would replace or make; the first
    // time not, says so on standard error.
    bool YoursToChange(const QString& path);

    std::chrono::milliseconds lockWait_;
    mutable std::map<std::string, std::unique_ptr<QSettings>> files_;
    // A save that failed stays pending in Qt and is tried again by the next read.
    mutable bool savePending_ = false;
    bool toldOfOwner_ = false;
};
