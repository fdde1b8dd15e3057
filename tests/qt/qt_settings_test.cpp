// The Qt program's settings file, through the INI store and the program's windows: what
// stands where it belongs, what a value holds, how a save replaces it, what another program wrote.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "qt_fixtures.h"
#include "temp_folder.h"

class QtSettingsTest : public QtProgramTest {
    Q_OBJECT

private slots:
    // Whatever stands where the settings file belongs, the store answers and returns at once:
    // it reads only a regular file, or one a link resolves to, and never replaces anything
    // else. A lock that will never be had drops the save.
    void settingsInPlacesThatCannotBeUsedNeverHangOrHarm_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("readBack");  // x after the save; "d" is the default
        QTest::addColumn<bool>("fileChanged");  // whether the settings reached a file
        QTest::newRow("a FIFO") << "fifo"
                                << "d" << false;
        QTest::newRow("a folder") << "folder"
                                  << "d" << false;
        QTest::newRow("a link to a device node") << "device link"
                                                 << "d" << false;
        QTest::newRow("a link to a missing file") << "dangling link"
                                                  << "d" << false;
        QTest::newRow("a link to a file") << "file link"
                                          << "15" << true;
        QTest::newRow("a lock that is a folder") << "lock folder"
                                                 << "1" << false;
        QTest::newRow("a lock that is a FIFO") << "lock fifo"
                                               << "1" << false;
        QTest::newRow("a plain file") << "plain"
                                      << "15" << true;
        QTest::newRow("no file nor folder yet") << "no folder"
                                                << "15" << true;
    }
    void settingsInPlacesThatCannotBeUsedNeverHangOrHarm() {
        QFETCH(QString, kind);
        QFETCH(QString, readBack);
        QFETCH(bool, fileChanged);
        const std::filesystem::path ini =
            configFolder->filePath(QStringLiteral("Velmora/Velmora.ini")).toStdString();
        std::filesystem::create_directories(ini.parent_path());
        TempFolder elsewhere;
        const std::filesystem::path target = elsewhere.Path() / "other.conf";
        const std::string otherText = "# another program's\nlist=a,b,c\n";
        const std::string plainText = "[formXY]\nx=1\n";
        if (kind == "no folder") std::filesystem::remove_all(ini.parent_path());
        if (kind == "fifo") QCOMPARE(::mkfifo(ini.c_str(), 0600), 0);
        if (kind == "folder") std::filesystem::create_directory(ini);
        if (kind == "device link") {
            // The device of /dev/null, made in the test's own folder: harmless if written.
            if (::geteuid() != 0) QSKIP("making a device node needs root");
            QCOMPARE(::mknod(target.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
            std::filesystem::create_symlink(target, ini);
        }
        if (kind == "dangling link") std::filesystem::create_symlink(target, ini);
        if (kind == "file link") {
            std::ofstream(target) << otherText;
            std::filesystem::create_symlink(target, ini);
        }
        if (kind.startsWith("lock") || kind == "plain") std::ofstream(ini) << plainText;
        const std::filesystem::path lock = ini.string() + ".lock";
        if (kind == "lock folder") std::filesystem::create_directory(lock);
        if (kind == "lock fifo") QCOMPARE(::mkfifo(lock.c_str(), 0600), 0);

        QElapsedTimer took;
        took.start();
        {
            IniSettingsStore store;
            store.GetSetting("Velmora", "formXY", "x", "d");
            store.SaveSettings("Velmora", "formXY", {{"x", "15"}, {"y", "30"}});
            QCOMPARE(QString::fromStdString(store.GetSetting("Velmora", "formXY", "x", "d")),
                     readBack);
        }
        // A hang has no bound; this one is far beyond any single wait of the store.
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));

        const auto type = [](const std::filesystem::path& p) {
            return std::filesystem::symlink_status(p).type();
        };
        using std::filesystem::file_type;
        if (kind == "fifo") QVERIFY(type(ini) == file_type::fifo);
        if (kind == "folder") QVERIFY(type(ini) == file_type::directory);
        if (kind == "device link") QVERIFY(type(target) == file_type::character);
        if (kind == "dangling link") QVERIFY(type(target) == file_type::not_found);
        if (kind.endsWith("link")) QVERIFY(type(ini) == file_type::symlink);
        if (kind == "file link") {
            QVERIFY(type(target) == file_type::regular);
            QFile file(QString::fromStdString(target.string()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().contains("x=15"));
        }
        if (kind.startsWith("lock") || kind == "plain" || kind == "no folder") {
            QVERIFY(type(ini) == file_type::regular);
            QCOMPARE(IniText().contains(QStringLiteral("y=30")), fileChanged);
            if (!fileChanged) QCOMPARE(IniText(), QString::fromStdString(plainText));
        }
        std::filesystem::remove_all(lock);
        std::filesystem::remove_all(ini);
    }

    // A hand-edited value with a NUL in it names nothing: as a path it would end at the NUL.
    void aStoredValueWithANulIsNoValue() {
        const std::filesystem::path ini =
            configFolder->filePath(QStringLiteral("Velmora/Velmora.ini")).toStdString();
        std::filesystem::create_directories(ini.parent_path());
        std::ofstream(ini) << "[Path]\nopenfile=@ByteArray(/tmp\\0/image.Bin)\n"
                           << "[formXY]\nx=@ByteArray(15\\0)\ny=@ByteArray(/tmp/\\xff.Bin)\n";
        IniSettingsStore store;
        QCOMPARE(store.GetSetting("Velmora", "Path", "openfile", "none"), std::string("none"));
        QCOMPARE(store.GetSetting("Velmora", "formXY", "x", "none"), std::string("none"));
        // Bytes that are no UTF-8 but hold no NUL still read back as they are.
        QCOMPARE(store.GetSetting("Velmora", "formXY", "y", "none"), std::string("/tmp/\xff.Bin"));
        std::filesystem::remove_all(ini);
    }

    // The settings file is replaced once per window that closes, with all of its place: a
    // program killed at any moment leaves the old place or the new one.
    void aWindowsPlaceIsSavedInOneReplacementOfTheFile() {
        const QString folder = configFolder->filePath(QStringLiteral("Velmora"));
        QDir().mkpath(folder);
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                    IN_MOVED_TO | IN_CREATE) >= 0);
        const auto replacements = [&] {
            int count = 0;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    count += event->len > 0 && std::string(event->name) == "Velmora.ini";
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            return count;
        };
        Program program;
        program.main.Start();
        program.main.Form().MoveTo({1500, 900});
        QTest::mouseClick(program.MainWidget(), Qt::LeftButton, {}, QPoint(416, 14));
        QCOMPARE(replacements(), 1);
        QTest::mouseClick(forms::WidgetOf(program.about->Form()), Qt::LeftButton, {},
                          QPoint(416, 14));
        QCOMPARE(replacements(), 1);
        ::close(watch);
        const QString ini = IniText();
        QVERIFY2(ini.contains(QStringLiteral("x=1500\n")) &&
                     ini.contains(QStringLiteral("y=900\n")) &&
                     ini.contains(QStringLiteral("x1=")) && ini.contains(QStringLiteral("y1=")),
                 qPrintable(ini));
    }

    // The store keeps the file as it last read it and reads it again when it changed: what
    // another program wrote since is what the next read through the same store gives, and a
    // save keeps it beside its own.
    void theStoreReadsWhatAnotherProgramWroteSince() {
        const std::filesystem::path ini =
            configFolder->filePath(QStringLiteral("Velmora/Velmora.ini")).toStdString();
        std::filesystem::create_directories(ini.parent_path());
        std::ofstream(ini) << "[formXY]\nx=1\n";
        IniSettingsStore store;
        const auto read = [&store](const char* key) {
            return QString::fromStdString(store.GetSetting("Velmora", "formXY", key, "d"));
        };
        QCOMPARE(read("x"), QStringLiteral("1"));
        std::ofstream(ini, std::ios::trunc) << "[formXY]\nx=2000\ny=7\n";
        QCOMPARE(read("x"), QStringLiteral("2000"));
        QCOMPARE(read("y"), QStringLiteral("7"));
        store.SaveSetting("Velmora", "formXY", "x", "3");
        QVERIFY2(IniText().contains(QStringLiteral("x=3\n")) &&
                     IniText().contains(QStringLiteral("y=7\n")),
                 qPrintable(IniText()));
    }
};

int main(int argc, char** argv) { return RunQtTest<QtSettingsTest>(argc, argv); }

#include "qt_settings_test.moc"
