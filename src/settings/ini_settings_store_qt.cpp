#include "settings/ini_settings_store_qt.h"

#include <QSettings>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Address(const std::string& section, const std::string& key) {
    return Q(section) + QLatin1Char('/') + Q(key);
}

}  // namespace

std::string IniSettingsStore::GetSetting(const std::string& application,
                                         const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, Q(application),
                             Q(application));
    const QVariant value = settings.value(Address(section, key));
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void IniSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                   const std::string& key, const std::string& value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Q(application),
                       Q(application));
    settings.setValue(Address(section, key), Q(value));
    settings.sync();
}
