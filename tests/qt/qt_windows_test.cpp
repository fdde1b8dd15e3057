// The Qt program's windows, dialog, message box and settings, used through real widgets.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "forms/form_qt.h"
#include "forms/toolkit_qt.h"
#include "sample_image.h"
#include "settings/ini_settings_store_qt.h"
#include "temp_folder.h"
#include "ui/about_window.h"
#include "ui/file_picker_qt.h"
#include "ui/main_window.h"

namespace {

// The folder Qt's per-user settings live in for this run; set before the first QSettings.
QTemporaryDir* configFolder = nullptr;

// Runs `handle` on the next modal widget of type T as soon as it is up, from the event loop
// that the modal widget itself runs. A handler that failed a check and returned early still
// leaves no dialog behind to hang the test.
template <typename T>
void WhenModal(std::function<void(T*)> handle) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, handle] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            QPointer<T> guard(modal);
            handle(modal);
            if (guard && guard->isVisible()) guard->close();
        }
    });
    poll->start(20);
}

QString Text(QWidget* form, int label) {
    auto* widget = form->findChild<QLabel*>(QStringLiteral("label%1").arg(label));
    return widget ? widget->text() : QStringLiteral("<no label>");
}

QString IniText() {
    QFile ini(configFolder->filePath(QStringLiteral("Velmora/Velmora.ini")));
    return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
}

QStringList ListedNames(QFileDialog* dialog) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    const QModelIndex folder = model->index(dialog->directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << model->index(row, 0, folder).data().toString();
    names.sort();
    return names;
}

// Types the path into the file-name box and presses Open, as a person would.
void TypeAndOpen(QFileDialog* dialog, const std::filesystem::path& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(QString::fromStdString(path.string()));
    static_cast<QDialog*>(dialog)->accept();  // what the Open button calls
}

QString FullReport() {
    QStringList lines;
    for (const FirmwareField& field : FirmwareFieldTable)
        lines << QString::fromStdString(SampleFieldText(field));
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

class QtWindowsTest : public QObject {
    Q_OBJECT

private:
    struct Program {
        forms::QtToolkit toolkit;
        IniSettingsStore settings;
        QtFilePicker picker;
        std::unique_ptr<AboutWindow> about;
        MainWindow main{toolkit, settings, picker, [this] {
                            about = std::make_unique<AboutWindow>(toolkit, settings);
                            about->Start();
                        }};
        QWidget* MainWidget() { return forms::WidgetOf(main.Form()); }
    };

    void ClickOpen(Program& program) {
        QTest::mouseClick(program.MainWidget(), Qt::LeftButton, {}, QPoint(376, 64));
    }

private slots:
    void init() { QFile::remove(configFolder->filePath(QStringLiteral("Velmora/Velmora.ini"))); }

    void opensAnImageThroughTheRealDialog() {
        TempFolder folder;
        const auto image = folder.Write("STARSAT4200.Bin", SampleImage(982971));
        Program program;
        program.main.Start();
        QCOMPARE(Text(program.MainWidget(), 101), QStringLiteral("--"));

        bool handled = false;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            handled = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Open File"));
            QCOMPARE(dialog->nameFilters(), (QStringList{QStringLiteral("Firmware (*.Bin)"),
                                                         QStringLiteral("All Files (*.*)")}));
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Firmware (*.Bin)"));
            // Not the program's own folder: once installed that is a system folder.
            QCOMPARE(dialog->directory().absolutePath(), QDir::homePath());
            QVERIFY(QDir::homePath() != QCoreApplication::applicationDirPath());
            TypeAndOpen(dialog, image);
        });
        ClickOpen(program);

        QVERIFY(handled);
        QCOMPARE(Text(program.MainWidget(), 101), QStringLiteral("STARSAT4200.Bin"));
        QCOMPARE(Text(program.MainWidget(), 102), FullReport());
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(image.string())));

        // The next dialog starts in the chosen file's folder; a cancel stores nothing.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            QCOMPARE(dialog->directory().absolutePath(),
                     QString::fromStdString(folder.Path().string()));
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), 101), QStringLiteral("STARSAT4200.Bin"));
    }

    void showsOneErrorBoxWithTheNameAlreadyInPlace() {
        TempFolder folder;
        const auto image = folder.Write("short.Bin", SampleImage(100000));
        Program program;
        program.main.Start();

        QString title, text, nameWhileShown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = box->standardButtons();
                nameWhileShown = Text(program.MainWidget(), 101);
                box->accept();
            });
            TypeAndOpen(dialog, image);
        });
        ClickOpen(program);

        QCOMPARE(title, QStringLiteral("Velmora"));
        QCOMPARE(text,
                 QStringLiteral("Offset 589728 is outside the image, which holds 100000 bytes."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(nameWhileShown, QStringLiteral("short.Bin"));
        QCOMPARE(Text(program.MainWidget(), 102),
                 QString::fromStdString(SampleFieldText(FirmwareFieldTable[0]) + "\r\n" +
                                        SampleFieldText(FirmwareFieldTable[1]) + "\r\n\r\n\r\n"));
    }

    void filtersMatchNamesAsWindowsDoes() {
        TempFolder folder;
        for (const char* name : {"x.Bin", "x.bin", "X.BIN", "x.bin.bak", "README"})
            folder.Write(name, {1});
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", folder.Path().string());
        program.main.Start();

        QStringList firmware, all;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            // The model lists the folder in the background.
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).size() >= 3; }, 5000));
            QTest::qWait(100);
            firmware = ListedNames(dialog);
            // The user picks the second entry in the list of types.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QTest::keyClick(types, Qt::Key_Down);
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).size() == 5; }, 5000));
            all = ListedNames(dialog);
            dialog->reject();
        });
        ClickOpen(program);

        QCOMPARE(firmware, (QStringList{"X.BIN", "x.Bin", "x.bin"}));
        QCOMPARE(all, (QStringList{"README", "X.BIN", "x.Bin", "x.bin", "x.bin.bak"}));
    }

    void windowsCarryTheirOpacityAndCloseStoresPositions() {
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(main->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(main->windowFlags() & Qt::Tool);  // no taskbar entry
        QCOMPARE(main->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(main->size(), QSize(439, 255));
        QVERIFY(qAbs(main->windowOpacity() - 242 / 255.0) < 1e-3);

        QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(416, 14));
        QVERIFY(program.about);
        QWidget* about = forms::WidgetOf(program.about->Form());
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->size(), QSize(440, 168));
        QVERIFY(qAbs(about->windowOpacity() - 204 / 255.0) < 1e-3);
        QVERIFY(!program.main.Form().IsLoaded());
        QVERIFY(IniText().contains(QStringLiteral("[formXY]")));

        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(416, 14));
        QVERIFY(!program.about->Form().IsLoaded());
        QVERIFY(IniText().contains(QStringLiteral("x1=")));
    }

    void aCloseRequestUnloadsAndStoresThePositionWithoutTheAboutWindow() {
        Program program;
        program.main.Start();
        program.main.Form().MoveTo({1500, 900});
        // What the window manager's close button, or a session that ends, asks for.
        QVERIFY(!program.MainWidget()->close());
        QVERIFY(!program.main.Form().IsLoaded());
        QVERIFY(!program.about);
        const QString ini = IniText();
        QVERIFY2(ini.contains(QStringLiteral("x=1500")) && ini.contains(QStringLiteral("y=900")),
                 qPrintable(ini));
    }

    // Under a bare X server (no window manager) the window follows the pointer itself.
    void dragFollowsThePointerUntilThatButtonIsReleased_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 3;
    }

    void dragFollowsThePointerUntilThatButtonIsReleased() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server and pointer");
        QFETCH(int, button);
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QPoint before = main->pos();
        const QPoint press = before + QPoint(60, 220);
        const QString b = QString::number(button);
        auto at = [](QPoint p) {
            return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
        };

        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      at(press) + QStringList{"sleep", "0.3", "mousedown", b, "sleep", "0.3"} +
                          at(press + QPoint(-60, -45)) + QStringList{"sleep", "0.2"} +
                          at(press + QPoint(-120, -90)) +
                          QStringList{"sleep", "0.3", "mouseup", b, "sleep", "0.3"} +
                          at(press + QPoint(-200, -200)) + QStringList{"sleep", "0.3"});
        QVERIFY(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
        QTest::qWait(200);
        QCOMPARE(main->pos(), before + QPoint(-120, -90));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir config;
    configFolder = &config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QtWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_windows_test.moc"
