#include "settings/ini_settings_store_qt.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Address(const std::string& section, const std::string& key) {
    return Q(section) + QLatin1Char('/') + Q(key);
}

}  // namespace

QSettings& IniSettingsStore::File(const std::string& application) const {
    std::unique_ptr<QSettings>& file = files_[application];
    if (!file)
        file = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           Q(application), Q(application));
    return *file;
}

std::string IniSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                         const std::string& key,
                                         const std::string& defaultValue) const {
    QSettings& file = File(application);
    file.sync();
    const QVariant value = file.value(Address(section, key));
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void IniSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                   const std::string& key, const std::string& value) {
    QSettings& file = File(application);
    file.setValue(Address(section, key), Q(value));
    file.sync();
}
