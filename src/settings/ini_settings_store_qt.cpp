#include "settings/ini_settings_store_qt.h"

#include "common/utf8.h"

#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Address(const std::string& section, const std::string& key) {
    return Q(section) + QLatin1Char('/') + Q(key);
}

// UTF-8 text is stored as text, as ever. Other bytes (a Linux file name need not be UTF-8)
// go in Qt's form for bytes, "@ByteArray(...)", and come back unchanged.
QVariant Stored(const std::string& value) {
    if (IsValidUtf8(value)) return Q(value);
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

std::string Read(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray) return value.toByteArray().toStdString();
    return value.toString().toStdString();
}

// Where QSettings keeps the application's per-user INI file, known before it is opened: Qt
// reads the file as soon as the object is made.
QString IniPath(const std::string& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + Q(application) + QLatin1Char('/') + Q(application) +
           QStringLiteral(".ini");
}

enum class FileKind { Missing, Regular, Other };

FileKind KindOf(const QString& path, bool followLink) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return errno == ENOENT ? FileKind::Missing : FileKind::Other;
    return S_ISREG(status.st_mode) ? FileKind::Regular : FileKind::Other;
}

// Reading a FIFO or a device would block or never end, and a folder holds no settings.
bool Readable(const QString& path) { return KindOf(path, true) != FileKind::Other; }

// Qt replaces the file a link resolves to with a new regular file: only a regular file may
// be replaced so, and a link that resolves to nothing would make one wherever it points.
bool Replaceable(const QString& path) {
    const FileKind itself = KindOf(path, false);
    if (itself == FileKind::Missing || itself == FileKind::Regular) return true;
    return KindOf(path, true) == FileKind::Regular;
}

// Qt waits for its lock file without a bound. Its lock is taken here first, with one: a lock
// that is no file, or that lies in a folder where no lock can be made or removed, will never
// be had.
bool LockCanBeHad(const QString& path, std::chrono::milliseconds wait) {
    const QString lockPath = path + QStringLiteral(".lock");
    const FileKind lock = KindOf(lockPath, false);
    if (lock == FileKind::Other) return false;
    // Qt makes the folder as it saves; until then no lock can be in the way.
    const QString folderPath = QFileInfo(path).absolutePath();
    if (KindOf(folderPath, true) == FileKind::Missing) return true;
    const QByteArray folder = QFile::encodeName(folderPath);
    if (lock == FileKind::Regular && ::access(folder.constData(), W_OK) != 0) return false;
    QLockFile probe(lockPath);
    if (!probe.tryLock(static_cast<int>(wait.count()))) return false;
    probe.unlock();
    return true;
}

}  // namespace

QSettings* IniSettingsStore::File(const std::string& application) const {
    const QString path = IniPath(application);
    if (!Readable(path)) return nullptr;
    std::unique_ptr<QSettings>& file = files_[application];
    if (!file)
        file = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           Q(application), Q(application));
    return file.get();
}

std::string IniSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                         const std::string& key,
                                         const std::string& defaultValue) const {
    QSettings* file = File(application);
    if (!file) return defaultValue;
    // Qt's reading sync also writes what an earlier save left pending, under its lock.
    if (!savePending_ || LockCanBeHad(file->fileName(), lockWait_)) {
        file->sync();
        savePending_ = file->status() != QSettings::NoError && savePending_;
    }
    const QVariant value = file->value(Address(section, key));
    return value.isValid() ? Read(value) : defaultValue;
}

void IniSettingsStore::SaveSettings(const std::string& application, const std::string& section,
                                    const SettingValues& values) {
    QSettings* file = File(application);
    if (!file || !Replaceable(file->fileName()) || !LockCanBeHad(file->fileName(), lockWait_))
        return;
    for (const auto& [key, value] : values) file->setValue(Address(section, key), Stored(value));
    file->sync();
    savePending_ = file->status() != QSettings::NoError;
}
