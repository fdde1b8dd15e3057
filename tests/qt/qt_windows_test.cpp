// The Qt program's windows, dialog, message box and settings, used through real widgets.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "forms/form_qt.h"
#include "forms/toolkit_qt.h"
#include "sample_image.h"
#include "settings/ini_settings_store_qt.h"
#include "temp_folder.h"
#include "ui/about_window.h"
#include "ui/file_picker_qt.h"
#include "ui/main_form.h"
#include "ui/main_window.h"
#include "window/window_api_qt.h"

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

// A file manager's drag through the X drag-and-drop protocol, by the same X client the Windows
// program's end-to-end tests use: `items` (URIs, or with `asText` plain text) dragged to the
// screen point `at` and dropped there if the window accepts them. True: dropped; false:
// refused, the no-drop pointer; nothing: no answer. Events are handled while it runs.
std::optional<bool> DropThroughX(QPoint at, const QStringList& items, bool asText = false) {
    QProcess client;
    QStringList arguments;
    if (asText) arguments << QStringLiteral("--text");
    arguments << QString::number(at.x()) << QString::number(at.y()) << items;
    client.start(QStringLiteral(VELMORA_XDND_DROP), arguments);
    if (!QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 20000)) {
        client.kill();
        client.waitForFinished();
        return std::nullopt;
    }
    if (client.exitStatus() != QProcess::NormalExit) return std::nullopt;
    if (client.exitCode() == 0) return true;
    if (client.exitCode() == 1) return false;
    return std::nullopt;
}

QString FileUri(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
}

QString FullReport() { return QString::fromStdString(SampleReport()); }

}  // namespace

class QtWindowsTest : public QObject {
    Q_OBJECT

private:
    struct Program {
        forms::QtToolkit toolkit;
        QtWindowApi windowApi;
        IniSettingsStore settings;
        QtFilePicker picker;
        std::unique_ptr<AboutWindow> about;
        MainWindow main{toolkit, windowApi, settings, picker, [this] {
                            about = std::make_unique<AboutWindow>(toolkit, windowApi, settings);
                            about->Start();
                        }};
        QWidget* MainWidget() { return forms::WidgetOf(main.Form()); }
    };

    void ClickOpen(Program& program) {
        QTest::mouseClick(program.MainWidget(), Qt::LeftButton, {}, QPoint(376, 64));
    }

private slots:
    void init() { QFile::remove(configFolder->filePath(QStringLiteral("Velmora/Velmora.ini"))); }

    // An unload handler that unloads its form again, as a close request handled in a nested
    // event loop would: the inner Unload does nothing, the handler runs once, and until it
    // returns the form is loaded and in place.
    void aNestedUnloadDoesNothing() {
        struct Owner final : forms::FormEvents {
            forms::Form* form = nullptr;
            int unloads = 0;
            bool loadedDuring = false;
            int leftDuring = -1;
            void OnLoad() override {}
            void OnUnload() override {
                ++unloads;
                form->Unload();
                loadedDuring = form->IsLoaded();
                leftDuring = form->Bounds().left;
            }
            void OnClick(int) override {}
            void OnMouseDown(int, forms::MouseButton) override {}
        };
        forms::QtToolkit toolkit;
        Owner owner;
        std::unique_ptr<forms::Form> form = toolkit.CreateForm(main_form::Layout(), owner);
        owner.form = form.get();
        form->Load();
        form->MoveTo({1500, 900});
        form->Show();
        form->Unload();
        QCOMPARE(owner.unloads, 1);
        QVERIFY(owner.loadedDuring);
        QCOMPARE(owner.leftDuring, 1500);
        QVERIFY(!form->IsLoaded());
    }

    void opensAnImageThroughTheRealDialog() {
        TempFolder folder;
        const auto image = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
        Program program;
        program.main.Start();
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));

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
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("STARSAT4200.Bin"));
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), FullReport());
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(image.string())));

        // The next dialog starts in the chosen file's folder; a cancel stores nothing.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            QCOMPARE(dialog->directory().absolutePath(),
                     QString::fromStdString(folder.Path().string()));
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("STARSAT4200.Bin"));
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
                nameWhileShown = Text(program.MainWidget(), main_form::kLabel1);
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
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo),
                 QString::fromStdString(SampleFieldText(FirmwareFieldTable[0]) + "\r\n" +
                                        SampleFieldText(FirmwareFieldTable[1]) + "\r\n\r\n\r\n"));
    }

    // A window manager shortens a caption its title bar has no room for: a short message must
    // not make the box too narrow for its caption.
    void anErrorBoxWithAShortTextIsWideEnoughForItsCaption() {
        forms::QtToolkit toolkit;
        const std::string caption = "Velmora: the firmware image could not be read";
        int boxWidth = 0, captionWidth = 0;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            QFont bold = box->font();
            bold.setBold(true);
            boxWidth = box->width();
            captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            box->accept();
        });
        toolkit.ShowErrorBox(nullptr, caption, "Is a directory.");
        QVERIFY(captionWidth > 0);
        // Room besides the caption for a title bar's icon and buttons.
        QVERIFY2(boxWidth >= captionWidth + 100,
                 qPrintable(QStringLiteral("box %1 px for a caption of %2 px")
                                .arg(boxWidth)
                                .arg(captionWidth)));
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

    // Full-length fields, and fields with line-break bytes, each on its caption's line and
    // inside the picture's card, which frames the texts up to x = 436.
    void everyFieldStaysOnItsLineInsideTheCard() {
        TempFolder folder;
        auto bytes = SampleImage(kWholeImageLength);
        QStringList expected;
        for (const FirmwareField& field : FirmwareFieldTable) {
            std::string text = std::string(field.name) + " V1.2.3 2012-11-20 ";
            text.resize(static_cast<std::size_t>(field.last - field.first + 1), '#');
            PutFieldBytes(bytes, field, text);
            expected << QString::fromStdString(text);
        }
        PutFieldBytes(bytes, FirmwareFieldTable[1], "MAIN\r\nB");
        expected[1].replace(0, 7, QStringLiteral("MAIN\u2591\u2591B"));
        const auto image = folder.Write("full.Bin", bytes);
        Program program;
        program.main.Start();
        WhenModal<QFileDialog>([&](QFileDialog* dialog) { TypeAndOpen(dialog, image); });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo),
                 expected.join(QStringLiteral("\r\n")));

        // The label's font, or the monospaced face standing in for it, draws the placeholder.
        auto* info = program.MainWidget()->findChild<QLabel*>(QStringLiteral("label102"));
        QVERIFY(QFontMetrics(info->font()).inFontUcs4(0x2591));
        QVERIFY(info->geometry().right() < 436);

        const QImage shot = program.MainWidget()->grab().toImage();
        if (const QByteArray folderForShots = qgetenv("VELMORA_QT_SHOTS");
            !folderForShots.isEmpty())
            shot.save(QString::fromLocal8Bit(folderForShots) + QStringLiteral("/qt-main.png"));
        const auto ink = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() < 96 && c.green() < 96 && c.blue() < 96;
        };
        // Right-most ink of rows [top, bottom) between the texts' start and the border at 438.
        const auto rightmost = [&](int top, int bottom) {
            for (int x = 437; x >= 148; --x)
                for (int y = top; y < bottom; ++y)
                    if (ink(x, y)) return x;
            return -1;
        };
        for (int line = 0; line < 5; ++line) {
            const int top = 92 + 19 * line;
            const int right = rightmost(top, top + 19);
            QVERIFY2(right > 396,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(line).arg(right)));
            QVERIFY2(right < 436,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(line).arg(right)));
        }
        QCOMPARE(rightmost(81, 92), -1);
        QCOMPARE(rightmost(92 + 5 * 19, 228), -1);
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

    // Files dropped from outside, through the X drag-and-drop protocol.
    void theFirstDroppedFileOpensAsIfChosenInTheDialog_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("name");
        const QString name = QStringLiteral("STARSAT 4200.Bin");
        QTest::newRow("on the picture") << QPoint(60, 220) << name;
        QTest::newRow("on the file name") << QPoint(40, 66) << name;
        QTest::newRow("on the report") << QPoint(150, 100) << name;
        QTest::newRow("beyond ASCII") << QPoint(60, 220) << QString::fromUtf8("Ωmega 4200 ß.Bin");
    }

    void theFirstDroppedFileOpensAsIfChosenInTheDialog() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs a real X server");
        QFETCH(QPoint, at);
        QFETCH(QString, name);
        TempFolder folder;
        const auto image = folder.Write(name.toStdString(), SampleImage(kWholeImageLength));
        const auto other = folder.Write("other.Bin", SampleImage(100000));
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        QCOMPARE(DropThroughX(main->mapToGlobal(at), {FileUri(image), FileUri(other)}),
                 std::optional<bool>(true));
        QTRY_COMPARE(Text(main, main_form::kLabel1), name);
        QTRY_COMPARE(Text(main, main_form::kInfo), FullReport());
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(image.string())));

        // The next dialog opens where the dropped file lies.
        QString folderShown;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            folderShown = dialog->directory().absolutePath();
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(folderShown, QString::fromStdString(folder.Path().string()));
    }

    void aDroppedShortImageShowsItsNameThenOneErrorBox() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs a real X server");
        TempFolder folder;
        const auto image = folder.Write("short.Bin", SampleImage(100000));
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        int boxes = 0;
        QString text, nameWhileShown;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            ++boxes;
            text = box->text();
            nameWhileShown = Text(main, main_form::kLabel1);
            box->accept();
        });
        QCOMPARE(DropThroughX(main->mapToGlobal(QPoint(60, 220)), {FileUri(image)}),
                 std::optional<bool>(true));
        QTRY_COMPARE(boxes, 1);
        QCOMPARE(text,
                 QStringLiteral("Offset 589728 is outside the image, which holds 100000 bytes."));
        QCOMPARE(nameWhileShown, QStringLiteral("short.Bin"));
        QTRY_COMPARE(
            Text(main, main_form::kInfo),
            QString::fromStdString(SampleFieldText(FirmwareFieldTable[0]) + "\r\n" +
                                   SampleFieldText(FirmwareFieldTable[1]) + "\r\n\r\n\r\n"));
        QTest::qWait(300);
        QCOMPARE(boxes, 1);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void whileAnErrorBoxIsUpTheWindowTakesNoDrop() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs a real X server");
        TempFolder folder;
        const auto shortImage = folder.Write("short.Bin", SampleImage(100000));
        const auto whole = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QPoint onPicture = main->mapToGlobal(QPoint(60, 220));

        int boxes = 0;
        std::optional<bool> secondDrop;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            ++boxes;
            // The window takes no click while the box is up, and no drop either.
            secondDrop = DropThroughX(onPicture, {FileUri(whole)});
            box->accept();
        });
        QCOMPARE(DropThroughX(onPicture, {FileUri(shortImage)}), std::optional<bool>(true));
        QTRY_COMPARE(boxes, 1);
        QCOMPARE(secondDrop, std::optional<bool>(false));
        QTest::qWait(300);
        QCOMPARE(Text(main, main_form::kLabel1), QStringLiteral("short.Bin"));
        QCOMPARE(boxes, 1);
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(shortImage.string())));
    }

    void onlyLocalFilesAreTakenAndTheAboutWindowTakesNone() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs a real X server");
        TempFolder folder;
        const auto image = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QPoint onPicture = main->mapToGlobal(QPoint(60, 220));

        // Text, and the address of a file elsewhere: the drag shows the no-drop pointer.
        QCOMPARE(DropThroughX(onPicture, {QString::fromStdString(image.string())}, true),
                 std::optional<bool>(false));
        QCOMPARE(DropThroughX(onPicture, {QStringLiteral("https://example.com/STARSAT4200.Bin")}),
                 std::optional<bool>(false));
        QTest::qWait(200);
        QCOMPARE(Text(main, main_form::kLabel1), QStringLiteral("--"));
        QVERIFY(!IniText().contains(QStringLiteral("openfile")));

        QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(416, 14));
        QVERIFY(program.about);
        QWidget* about = forms::WidgetOf(program.about->Form());
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(DropThroughX(about->mapToGlobal(QPoint(60, 150)), {FileUri(image)}),
                 std::optional<bool>(false));
        QVERIFY(!IniText().contains(QStringLiteral("openfile")));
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
