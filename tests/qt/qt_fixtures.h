// What the Qt widget tests share: the program as the Linux program starts it, with its own
// dialog or another picker; its modal widgets, the texts it shows and the settings file it
// writes; drops through the X server; and the main that runs one test class in a settings
// folder of its own.
#pragma once

#include <QApplication>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "forms/form_qt.h"
#include "forms/toolkit_qt.h"
#include "main_form_points.h"
#include "sample_image.h"
#include "settings/ini_settings_store_qt.h"
#include "stalled_mount.h"
#include "ui/about_window.h"
#include "ui/file_picker_qt.h"
#include "ui/main_form.h"
#include "ui/main_window.h"
#include "ui/open_file_dialog_qt.h"
#include "window/window_api_qt.h"

// The folder Qt's per-user settings live in for this run; set before the first QSettings.
extern QTemporaryDir* configFolder;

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

// The text of the label numbered `label` on `form`.
QString Text(QWidget* form, int label);

// The settings file as it stands now; empty when there is none.
QString IniText();

// The dialog's list of files.
QTreeView* FileList(OpenFileDialog* dialog);

// The names the dialog lists, as it shows them, sorted.
QStringList ListedNames(OpenFileDialog* dialog);

// The folder the dialog shows.
QString FolderShown(OpenFileDialog* dialog);

// Types the path into the file-name box and presses Open, as a person would.
void TypeAndOpen(OpenFileDialog* dialog, const std::filesystem::path& path);

// A file manager's drag through the X drag-and-drop protocol, by the same X client the Windows
// program's end-to-end tests use: `items` (URIs, or with `asText` plain text) dragged to the
// screen point `at` and dropped there if the window accepts them. True: dropped; false:
// refused, the no-drop pointer; nothing: no answer. Events are handled while it runs.
std::optional<bool> DropThroughX(QPoint at, const QStringList& items, bool asText = false);

// A local file's URI, as a file manager drags it.
QString FileUri(const std::filesystem::path& path);

// The report of the sample image with its first `filled` fields filled.
QString Report(std::size_t filled = FirmwareFieldTable.size());

// A pixel of a window's client area as the point QTest clicks.
QPoint At(ClientPixel pixel);

// A test class of the Qt program: before each test function the settings file is gone.
class QtProgramTest : public QObject {
    Q_OBJECT

protected:
    struct Program {
        // The program's own dialog, unless another picker is given.
        explicit Program(FilePicker* use = nullptr) : inUse(use ? *use : picker) {}

        forms::QtToolkit toolkit;
        QtWindowApi windowApi;
        IniSettingsStore settings;
        QtFilePicker picker;
        FilePicker& inUse;
        std::unique_ptr<AboutWindow> about;
        MainWindow main{
            toolkit, windowApi, settings, inUse, [this](std::optional<forms::TwipsPoint> closedAt) {
                about = std::make_unique<AboutWindow>(toolkit, windowApi, settings, closedAt);
                about->Start();
            }};
        QWidget* MainWidget() { return forms::WidgetOf(main.Form()); }
    };

    void ClickOpen(Program& program) {
        QTest::mouseClick(program.MainWidget(), Qt::LeftButton, {},
                          At(AreaCentrePixel(main_form::kOpenArea)));
    }

    // Where every test that drops or drags through the X server begins: the program started
    // and its main window on the screen. False, with the test skipped where there is no real
    // X server or failed when the window never showed, when the test cannot go on.
    static bool StartOnXServer(Program& program) {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QTest::qSkip("needs a real X server and pointer", __FILE__, __LINE__);
            return false;
        }
        program.main.Start();
        if (!QTest::qWaitForWindowExposed(program.MainWidget())) {
            QTest::qFail("the main window never showed", __FILE__, __LINE__);
            return false;
        }
        return true;
    }

private slots:
    void init() { QFile::remove(configFolder->filePath(QStringLiteral("Velmora/Velmora.ini"))); }
};

// The main of each Qt test program: the settings in a folder of the run's own, then `Test`.
template <typename Test>
int RunQtTest(int argc, char** argv) {
    StalledMount::KeepToThisTest();
    QTemporaryDir config;
    configFolder = &config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
