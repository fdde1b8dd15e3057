#include "settings/ini_settings_store_qt.h"

#include "common/utf8.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdio>
#include <optional>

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

// No setting of the program holds a NUL: a value with one, edited in by hand, is none. As a
// path it would end at the NUL and name a folder.
bool Usable(const std::string& value) { return value.find('\0') == std::string::npos; }

// The user's configuration folder as the XDG base-directory rules have it: XDG_CONFIG_HOME
// where it is an absolute path, ~/.config otherwise. A relative one is to be ignored: it would
// give every folder the program is started in settings of its own.
QString ConfigFolder() {
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (set.startsWith(QLatin1Char('/'))) return set;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Where QSettings keeps the application's per-user INI file, known before it is opened: Qt
// reads the file as soon as the object is made.
QString IniPath(const std::string& application) {
    return ConfigFolder() + QLatin1Char('/') + Q(application) + QLatin1Char('/') + Q(application) +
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

// Who owns the file a save would replace or make: the file (or what a link to it resolves
// to), or where it is missing the nearest folder above it that is there. Nothing where none
// can be asked.
std::optional<uid_t> OwnerOf(const QString& path) {
    struct stat status {};
    for (QString at = path; !at.isEmpty(); at = QFileInfo(at).path()) {
        if (::stat(QFile::encodeName(at).constData(), &status) == 0) return status.st_uid;
        if (errno != ENOENT || at == QFileInfo(at).path()) return std::nullopt;
    }
    return std::nullopt;
}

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
    if (!file) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ConfigFolder());
        file = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           Q(application), Q(application));
    }
    return file.get();
}

bool IniSettingsStore::YoursToChange(const QString& path) {
    const std::optional<uid_t> owner = OwnerOf(path);
    if (!owner || *owner == ::geteuid()) return true;
    // A run as root with another user's home (sudo -E) would hand the file to root, and from
    // then on every save of its user would fail without a word.
    if (!toldOfOwner_)
        std::fprintf(stderr,
                     "velmora: %s belongs to another user (uid %u); this run leaves it as it is\n",
                     QFile::encodeName(path).constData(), static_cast<unsigned>(*owner));
    toldOfOwner_ = true;
    return false;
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
    if (!value.isValid()) return defaultValue;
    std::string text = Read(value);
    return Usable(text) ? text : defaultValue;
}

void IniSettingsStore::SaveSettings(const std::string& application, const std::string& section,
                                    const SettingValues& values) {
    QSettings* file = File(application);
    if (!file || !Replaceable(file->fileName()) || !YoursToChange(file->fileName()) ||
        !LockCanBeHad(file->fileName(), lockWait_))
        return;
    for (const auto& [key, value] : values) file->setValue(Address(section, key), Stored(value));
    file->sync();
    savePending_ = file->status() != QSettings::NoError;
}
