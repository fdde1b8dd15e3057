// The Qt program's windows, dialog, message box and settings, used through real widgets.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/folder_path.h"
#include "fake_portal.h"
#include "forms/form_qt.h"
#include "forms/reader_timing_messages_qt.h"
#include "forms/toolkit_qt.h"
#include "main_form_points.h"
#include "sample_image.h"
#include "settings/ini_settings_store_qt.h"
#include "stalled_mount.h"
#include "temp_folder.h"
#include "ui/about_window.h"
#include "ui/file_picker_portal_qt.h"
#include "ui/file_picker_qt.h"
#include "ui/main_form.h"
#include "ui/main_window.h"
#include "ui/open_file_dialog_qt.h"
#include "ui/window_opacities.h"
#include "window/opacity.h"
#include "window/window_api_qt.h"

namespace {

// The windows' opacities as Qt takes them: their alphas over 255.
const double kMainOpacity = *OpacityAlpha(kMainWindowOpacity) / 255.0;
const double kAboutOpacity = *OpacityAlpha(kAboutWindowOpacity) / 255.0;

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

QTreeView* FileList(OpenFileDialog* dialog) {
    return dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
}

// The names the dialog lists, as it shows them, sorted.
QStringList ListedNames(OpenFileDialog* dialog) {
    const QAbstractItemModel* model = FileList(dialog)->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    names.sort();
    return names;
}

QString FolderShown(OpenFileDialog* dialog) { return QString::fromStdString(dialog->Folder()); }

QStringList TypesOffered(OpenFileDialog* dialog) {
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList offered;
    for (int i = 0; i < types->count(); ++i) offered << types->itemText(i);
    return offered;
}

// A compositing manager as far as its clients can tell: the owner of screen 0's
// _NET_WM_CM_S0 selection, on a connection of its own, until it goes.
class CompositingManagerSelection {
public:
    CompositingManagerSelection() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t owner = xcb_generate_id(connection_);
        xcb_create_window(connection_, 0, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_WM_CM_S0";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()),
                                name.data()),
                nullptr),
            &std::free);
        if (!atom) return;
        xcb_set_selection_owner(connection_, owner, atom->atom, XCB_CURRENT_TIME);
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> now(
            xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr),
            &std::free);
        owned_ = now && now->owner == owner;
    }
    CompositingManagerSelection(const CompositingManagerSelection&) = delete;
    CompositingManagerSelection& operator=(const CompositingManagerSelection&) = delete;
    ~CompositingManagerSelection() { xcb_disconnect(connection_); }

    bool Owned() const { return owned_; }

private:
    xcb_connection_t* connection_;
    bool owned_ = false;
};

// The depth of the X window behind `widget`: 32 with an alpha channel.
int WindowDepth(QWidget* widget) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(widget->winId())),
            nullptr),
        &std::free);
    xcb_disconnect(connection);
    return geometry ? geometry->depth : -1;
}

// Types the path into the file-name box and presses Open, as a person would.
void TypeAndOpen(OpenFileDialog* dialog, const std::filesystem::path& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(QString::fromStdString(path.string()));
    QTest::keyClick(name, Qt::Key_Return);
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

QString Report(std::size_t filled = FirmwareFieldTable.size()) {
    return QString::fromStdString(SampleReport(filled));
}

QPoint At(ClientPixel pixel) { return {pixel.x, pixel.y}; }

}  // namespace

class QtWindowsTest : public QObject {
    Q_OBJECT

private:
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
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            handled = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Open File"));
            QCOMPARE(TypesOffered(dialog), (QStringList{QStringLiteral("Firmware (*.Bin)"),
                                                        QStringLiteral("All Files (*.*)")}));
            QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText(),
                     QStringLiteral("Firmware (*.Bin)"));
            // Not the program's own folder: once installed that is a system folder.
            QCOMPARE(FolderShown(dialog), QDir::homePath());
            QVERIFY(QDir::homePath() != QCoreApplication::applicationDirPath());
            TypeAndOpen(dialog, image);
        });
        ClickOpen(program);

        QVERIFY(handled);
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("STARSAT4200.Bin"));
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(image.string())));

        // The next dialog starts in the chosen file's folder; a cancel stores nothing.
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            QCOMPARE(FolderShown(dialog), QString::fromStdString(folder.Path().string()));
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("STARSAT4200.Bin"));
    }

    // The remembered file's folder, or the nearest above it that still exists; the name box
    // holds no gone folder's name.
    void theDialogOpensInTheNearestFolderThatStillExists_data() {
        QTest::addColumn<QString>("remembered");  // under the test's folder
        QTest::addColumn<QString>("opensIn");
        QTest::newRow("a file's folder") << "sub/image.Bin"
                                         << "sub";
        QTest::newRow("a gone file's folder") << "sub/gone.Bin"
                                              << "sub";
        QTest::newRow("above a gone folder") << "sub/gone/deeper/image.Bin"
                                             << "sub";
        QTest::newRow("a folder") << "sub"
                                  << "sub";
    }

    void theDialogOpensInTheNearestFolderThatStillExists() {
        QFETCH(QString, remembered);
        QFETCH(QString, opensIn);
        TempFolder folder;
        std::filesystem::create_directory(folder.Path() / "sub");
        std::ofstream(folder.Path() / "sub/image.Bin") << "x";
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile",
                                     (folder.Path() / remembered.toStdString()).string());
        program.main.Start();
        QString shown, typed = QStringLiteral("<none>");
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            shown = FolderShown(dialog);
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                typed = name->text();
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(shown, QString::fromStdString((folder.Path() / opensIn.toStdString()).string()));
        QCOMPARE(typed, QString());
    }

    // What a typed name does before anything is opened: a folder is entered, a pattern lists
    // what it matches, and the dialog stays up for both.
    void typedNamesThatAreNoFileKeepTheDialogUp_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opensIn");  // under the test's folder; "~" for home
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a folder") << "sub"
                                  << "sub" << QStringList{"inner.Bin"};
        QTest::newRow("a folder by a longer way") << "sub/../sub/"
                                                  << "sub" << QStringList{"inner.Bin"};
        QTest::newRow("the folder above") << ".."
                                          << ".." << QStringList();
        QTest::newRow("home") << "~"
                              << "~" << QStringList();
        QTest::newRow("a pattern") << "*.TXT"
                                   << "" << QStringList{"notes.txt", "sub"};
    }

    void typedNamesThatAreNoFileKeepTheDialogUp() {
        QFETCH(QString, typed);
        QFETCH(QString, opensIn);
        QFETCH(QStringList, listed);
        TempFolder folder;
        const std::filesystem::path base = folder.Path() / "base";
        std::filesystem::create_directories(base / "sub");
        for (const char* name : {"sub/inner.Bin", "notes.txt", "x.Bin"})
            std::ofstream(base / name) << "x";
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", base.string());
        program.main.Start();
        bool stayed = false;
        QString shown, left = QStringLiteral("<none>");
        QStringList names;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
            stayed = dialog->isVisible();
            shown = FolderShown(dialog);
            left = name->text();
            if (!listed.isEmpty())
                (void)QTest::qWaitFor([&] { return ListedNames(dialog) == listed; }, 5000);
            names = ListedNames(dialog);
            dialog->reject();
        });
        ClickOpen(program);
        QVERIFY(stayed);
        const QString expected =
            opensIn == QLatin1String("~")
                ? QDir::homePath()
                : QDir::cleanPath(QString::fromStdString(base.string()) + "/" + opensIn);
        QCOMPARE(shown, expected);
        QCOMPARE(left, QString());
        if (!listed.isEmpty()) QCOMPARE(names, listed);
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));
    }

    // A name that ends in a blank beside the same name without it: the file picked in the list,
    // or typed, is the one opened and stored, byte for byte, never its neighbour.
    void aNameEndingInABlankOpensThatFileNotItsNeighbour_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("picked in the list") << false;
        QTest::newRow("typed") << true;
    }

    void aNameEndingInABlankOpensThatFileNotItsNeighbour() {
        QFETCH(bool, typed);
        TempFolder folder;
        const auto blank = folder.Write("trail.Bin ", SampleImage(kWholeImageLength));
        auto neighbour = SampleImage(kWholeImageLength);
        PutFieldBytes(neighbour, FirmwareFieldTable[0], "NEIGHBOUR");
        folder.Write("trail.Bin", neighbour);
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", folder.Path().string());
        program.main.Start();
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (typed) {
                name->setText(QStringLiteral("trail.Bin "));
                QTest::keyClick(name, Qt::Key_Return);
                return;
            }
            // A name that ends in a blank ends in no ".Bin": all files are listed.
            QTreeView* list = FileList(dialog);
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QTest::keyClick(types, Qt::Key_Down);
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() == 2; }, 5000);
            QCOMPARE(ListedNames(dialog), (QStringList{"trail.Bin", "trail.Bin "}));
            const QAbstractItemModel* model = list->model();
            QModelIndex row;
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->index(i, 0).data().toString() == QStringLiteral("trail.Bin "))
                    row = model->index(i, 0);
            QVERIFY(row.isValid());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
            QCOMPARE(name->text(), QStringLiteral("trail.Bin "));
            QTest::keyClick(list, Qt::Key_Return);
        });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("trail.Bin "));
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
        QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), blank.string());
    }

    // What a person types is completed from the folder it leads into, names that are no UTF-8
    // among them, and a completion taken opens exactly that file; the places go where they say.
    void typedPathsAreCompletedAndPlacesGoWhereTheySay() {
        TempFolder folder;
        const std::string base = folder.Path().string();
        std::filesystem::create_directories(base + "/firmware/sub");
        std::ofstream(base + "/firmware/fw.Bin") << "x";
        const std::string odd = base + "/firmware/caf\xe9.Bin";
        {
            const std::vector<std::uint8_t> bytes = SampleImage(kWholeImageLength);
            std::ofstream(odd, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", base + "/firmware/fw.Bin");
        program.main.Start();
        QStringList offered, places;
        QString afterRoot, afterLast;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("placesList"));
            QVERIFY(list);
            for (int row = 0; row < list->count(); ++row) places << list->item(row)->text();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            afterRoot = FolderShown(dialog);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(2)).center());
            afterLast = FolderShown(dialog);

            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setFocus();
            QTest::keyClicks(name, QString::fromStdString(base + "/firmware/"));
            QCompleter* completer = name->completer();
            QVERIFY(completer);
            QVERIFY(QTest::qWaitFor([&] { return completer->completionCount() == 3; }, 5000));
            for (int row = 0; row < completer->completionCount(); ++row) {
                completer->setCurrentRow(row);
                offered << completer->currentCompletion().mid(
                    static_cast<qsizetype>(base.size() + 10));
            }
            QTest::keyClicks(name, QStringLiteral("ca"));
            QVERIFY(QTest::qWaitFor([&] { return completer->completionCount() == 1; }, 5000));
            QVERIFY(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
            QTest::keyClick(completer->popup(), Qt::Key_Down);
            QTest::keyClick(completer->popup(), Qt::Key_Return);
            // Taken from the event loop, as the completion's list has closed.
            QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
        });
        ClickOpen(program);
        QCOMPARE(places, (QStringList{"Home", "File System", "firmware"}));
        QCOMPARE(afterRoot, QStringLiteral("/"));
        QCOMPARE(afterLast, QString::fromStdString(base + "/firmware"));
        QCOMPARE(offered, (QStringList{QString::fromUtf8("caf\uFFFD.Bin"), "fw.Bin", "sub/"}));
        QTRY_COMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
        QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), odd);
    }

    // A file copied into the folder shown, or taken away, shows or goes while the dialog is
    // up, and what was picked stays picked; the folder is named by bytes that are no UTF-8.
    void theListFollowsTheFolderWhileTheDialogIsUp() {
        TempFolder folder;
        const std::string shownFolder = folder.Path().string() + "/d\xe9";
        std::filesystem::create_directory(shownFolder);
        std::ofstream(shownFolder + "/a.Bin") << "x";
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", shownFolder + "/a.Bin");
        program.main.Start();
        QStringList withNew, withoutNew;
        QString picked;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            QTreeView* list = FileList(dialog);
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).size() == 1; }, 5000));
            const QModelIndex first = list->model()->index(0, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(first).center());
            std::ofstream(shownFolder + "/b.Bin") << "x";
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() == 2; }, 5000);
            withNew = ListedNames(dialog);
            picked = list->currentIndex().data().toString();
            std::filesystem::remove(shownFolder + "/b.Bin");
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() == 1; }, 5000);
            withoutNew = ListedNames(dialog);
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(withNew, (QStringList{"a.Bin", "b.Bin"}));
        QCOMPARE(picked, QStringLiteral("a.Bin"));
        QCOMPARE(withoutNew, QStringList{"a.Bin"});
    }

    // A link in the folder into a share that never answers: the folder's own entries are listed
    // all the same, and the dialog takes its keys and its cancel meanwhile.
    void aLinkIntoStorageThatNeverAnswersHoldsUpNothingElse() {
        if (!StalledMount::Possible(VELMORA_SLOW_FS)) QSKIP("needs root and /dev/fuse");
        TempFolder folder;
        const StalledMount share(VELMORA_SLOW_FS, folder.Path() / "served",
                                 folder.Path() / "share");
        QVERIFY(share.Mounted());
        const std::filesystem::path images = folder.Path() / "images";
        std::filesystem::create_directory(images);
        std::filesystem::create_symlink(folder.Path() / "share/firmware", images / "nas");
        for (const char* name : {"a.Bin", "b.Bin"}) std::ofstream(images / name) << "x";
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", images.string());
        program.main.Start();
        QStringList listed;
        bool cancelled = false;
        QElapsedTimer shown;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            shown.start();
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() >= 2; }, 5000);
            listed = ListedNames(dialog);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QTest::keyClicks(name, QStringLiteral("a.B"));
            QCOMPARE(name->text(), QStringLiteral("a.B"));
            QTest::keyClick(dialog, Qt::Key_Escape);
            cancelled = !dialog->isVisible();
        });
        ClickOpen(program);
        QCOMPARE(listed, (QStringList{"a.Bin", "b.Bin"}));
        QVERIFY(cancelled);
        QVERIFY2(shown.elapsed() < 4000, "the dialog waited on the share");
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));
    }

    // The desktop's chooser through the portal, as a scripted portal on a bus of the test's own
    // sees it asked and answers: the request, and what each answer leaves behind. A portal that
    // fails, keeps silent or goes away gives the program's own dialog, never a dead Open.
    void theDesktopsChooserIsAskedThroughThePortal_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("ownDialog");  // the program's own dialog comes up instead
        QTest::newRow("a file chosen") << int(PortalScript::Respond) << 0u << false;
        QTest::newRow("cancelled") << int(PortalScript::Respond) << 1u << false;
        QTest::newRow("closed") << int(PortalScript::Respond) << 2u << false;
        QTest::newRow("a failing portal") << int(PortalScript::Fail) << 0u << true;
        QTest::newRow("a silent portal") << int(PortalScript::Silent) << 0u << true;
        QTest::newRow("a portal that goes") << int(PortalScript::Vanish) << 0u << true;
    }

    void theDesktopsChooserIsAskedThroughThePortal() {
        QFETCH(int, kind);
        QFETCH(uint, code);
        QFETCH(bool, ownDialog);
        const PrivateBus bus;
        if (!bus.Running()) QSKIP("no dbus-daemon");
        // The remembered file lies in a folder whose name is no UTF-8, and so does the choice.
        TempFolder folder;
        const std::string remembered = folder.Path().string() + "/d\xe9";
        std::filesystem::create_directory(remembered);
        const std::string chosen = remembered + "/caf\xe9.Bin";
        {
            const std::vector<std::uint8_t> bytes = SampleImage(kWholeImageLength);
            std::ofstream(chosen, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        const QString uri =
            QStringLiteral("file://") +
            QString::fromLatin1(QByteArray::fromStdString(chosen).toPercentEncoding("/"));
        FakePortal portal(bus.Connect(QStringLiteral("portal")),
                          {static_cast<PortalScript::Kind>(kind), code, {uri}});
        QVERIFY(portal.Registered());
        QtFilePicker own;
        PortalFilePicker chooser(own, bus.Connect(QStringLiteral("program")),
                                 std::chrono::milliseconds(500));
        Program program(&chooser);
        program.settings.SaveSetting("Velmora", "Path", "openfile", remembered + "/old.Bin");
        program.main.Start();
        // While the chooser is up the main window takes no drop and no click on Open: with a
        // real X server's pointer, which a modal dialog's blocking meets as the user's does.
        std::optional<bool> dropped;
        int calls = 0;
        portal.whileAsked = [&] {
            if (++calls > 1 || QGuiApplication::platformName() != QLatin1String("xcb") ||
                !QTest::qWaitForWindowExposed(program.MainWidget()))
                return;
            dropped = DropThroughX(program.MainWidget()->mapToGlobal(At(PicturePixel())),
                                   {FileUri(chosen)});
            const QPoint open =
                program.MainWidget()->mapToGlobal(At(AreaCentrePixel(main_form::kOpenArea)));
            QProcess xdotool;
            xdotool.start(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(open.x()), QString::number(open.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
            (void)QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 5000);
            QTest::qWait(300);
        };
        // Only where it is to come: a handler left waiting would take the next test's dialog.
        bool ownShown = false;
        if (ownDialog)
            WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
                ownShown = true;
                QCOMPARE(dialog->Folder(), remembered);
                dialog->reject();
            });
        ClickOpen(program);
        QCOMPARE(ownShown, ownDialog);

        QVERIFY(portal.call);
        QCOMPARE(calls, 1);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(dropped, std::optional<bool>(false));
        QCOMPARE(portal.call->title, QStringLiteral("Open File"));
        QVERIFY2(portal.call->ownerBlocked, "the main window took input under the chooser");
        const QString parent =
            QGuiApplication::platformName() == QLatin1String("xcb")
                ? QStringLiteral("x11:%1").arg(program.MainWidget()->winId(), 0, 16)
                : QString();
        QCOMPARE(portal.call->parent, parent);
        QCOMPARE(portal.call->options.value(QStringLiteral("modal")).toBool(), true);
        QCOMPARE(portal.call->options.value(QStringLiteral("multiple")).toBool(), false);
        QCOMPARE(portal.call->options.value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray(remembered.c_str(), static_cast<qsizetype>(remembered.size() + 1)));
        const QList<QPair<QString, QStringList>> filters = FiltersOf(portal.call->options);
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters[0].first, QStringLiteral("Firmware (*.Bin)"));
        QCOMPARE(filters[0].second, QStringList{QStringLiteral("*.[bB][iI][nN]")});
        QCOMPARE(filters[1].first, QStringLiteral("All Files (*.*)"));
        QCOMPARE(filters[1].second, QStringList{QStringLiteral("*")});
        QCOMPARE(CurrentFilterOf(portal.call->options), QStringLiteral("Firmware (*.Bin)"));

        if (kind == PortalScript::Respond && code == 0) {
            QCOMPARE(Text(program.MainWidget(), main_form::kLabel1),
                     QString::fromUtf8("caf\uFFFD.Bin"));
            QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
            QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), chosen);
        } else {
            QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));
            QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""),
                     remembered + "/old.Bin");
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    void showsOneErrorBoxWithTheNameAlreadyInPlace() {
        TempFolder folder;
        const auto image = folder.Write("short.Bin", SampleImage(kShortImageLength));
        Program program;
        program.main.Start();

        QString title, text, nameWhileShown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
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
        QCOMPARE(text, QString::fromStdString(ShortImageFailure()));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(nameWhileShown, QStringLiteral("short.Bin"));
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report(kShortImageFields));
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
        toolkit.ShowErrorBox(nullptr, caption, "This is a folder, not a file.");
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
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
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
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) { TypeAndOpen(dialog, image); });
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
            for (int x = 437; x >= ReportLinePixels(0).left; --x)
                for (int y = top; y < bottom; ++y)
                    if (ink(x, y)) return x;
            return -1;
        };
        for (int line = 0; line < kReportLines; ++line) {
            const ClientPixelRect at = ReportLinePixels(line);
            const int right = rightmost(at.top, at.bottom);
            QVERIFY2(right > 396,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(line).arg(right)));
            QVERIFY2(right < 436,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(line).arg(right)));
        }
        QCOMPARE(rightmost(81, ReportLinePixels(0).top), -1);
        QCOMPARE(rightmost(ReportLinePixels(kReportLines - 1).bottom, 228), -1);
    }

    void windowsCarryTheirOpacityAndCloseStoresPositions() {
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(main->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(main->windowFlags() & Qt::Tool);  // no taskbar entry
        QCOMPARE(main->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(main->size(), QSize(439, 255));
        QVERIFY(qAbs(main->windowOpacity() - kMainOpacity) < 1e-3);

        QTest::mouseClick(main, Qt::LeftButton, {}, At(AreaCentrePixel(main_form::kCloseArea)));
        QVERIFY(program.about);
        QWidget* about = forms::WidgetOf(program.about->Form());
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->size(), QSize(440, 168));
        QVERIFY(qAbs(about->windowOpacity() - kAboutOpacity) < 1e-3);
        QVERIFY(!program.main.Form().IsLoaded());
        QVERIFY(IniText().contains(QStringLiteral("[formXY]")));

        // Both open at the screen's centre: About's Close lies under the close mark just
        // clicked, and a second click there at once is the rest of a double click.
        QCOMPARE(about->pos(), main->pos());
        const QPoint close = At(AreaCentrePixel(about_form::kCloseArea, about_form::Layout()));
        QTest::mouseClick(about, Qt::LeftButton, {}, close);
        QVERIFY(program.about->Form().IsLoaded());
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
        QTest::mouseClick(about, Qt::LeftButton, {}, close);
        QVERIFY(!program.about->Form().IsLoaded());
        QVERIFY(IniText().contains(QStringLiteral("x1=")));
    }

    // What Qt's accessibility bridge writes when a screen reader answered a key late is kept
    // off stderr, and nothing else.
    void onlyTheReadersLateAnswersAreKeptOffStderr_data() {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept");
        const QString late = QStringLiteral(
            "QSpiApplication::keyEventError  \"org.freedesktop.DBus.Error.NoReply\" \"Did not "
            "receive a reply.\"");
        QTest::newRow("a late answer") << QByteArray("default") << late << true;
        QTest::newRow("the answer after it")
            << QByteArray("default")
            << QStringLiteral(
                   "QSpiApplication::notifyKeyboardListenerCallback with no queued key called")
            << true;
        QTest::newRow("another warning")
            << QByteArray("default") << QStringLiteral("QFile::open: No file name specified")
            << false;
        QTest::newRow("another category") << QByteArray("qt.accessibility.atspi") << late << false;
        QTest::newRow("the words inside another message")
            << QByteArray("default") << QStringLiteral("about ") + late << false;
    }
    void onlyTheReadersLateAnswersAreKeptOffStderr() {
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(bool, kept);
        QCOMPARE(forms::IsReaderTimingWarning(category.constData(), message), kept);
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

    // Files dropped from outside, through the X drag-and-drop protocol.
    void theFirstDroppedFileOpensAsIfChosenInTheDialog_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("name");
        const QString name = QStringLiteral("STARSAT 4200.Bin");
        QTest::newRow("on the picture") << At(PicturePixel()) << name;
        QTest::newRow("on the file name") << At(LabelCentrePixel(main_form::kLabel1)) << name;
        QTest::newRow("on the report") << At(LabelCentrePixel(main_form::kInfo)) << name;
        QTest::newRow("beyond ASCII")
            << At(PicturePixel()) << QString::fromUtf8("Ωmega 4200 ß.Bin");
    }

    void theFirstDroppedFileOpensAsIfChosenInTheDialog() {
        QFETCH(QPoint, at);
        QFETCH(QString, name);
        TempFolder folder;
        const auto image = folder.Write(name.toStdString(), SampleImage(kWholeImageLength));
        const auto other = folder.Write("other.Bin", SampleImage(kShortImageLength));
        Program program;
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();

        QCOMPARE(DropThroughX(main->mapToGlobal(at), {FileUri(image), FileUri(other)}),
                 std::optional<bool>(true));
        QTRY_COMPARE(Text(main, main_form::kLabel1), name);
        QTRY_COMPARE(Text(main, main_form::kInfo), Report());
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(image.string())));

        // The next dialog opens where the dropped file lies.
        QString folderShown;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            folderShown = FolderShown(dialog);
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(folderShown, QString::fromStdString(folder.Path().string()));
    }

    // A Linux name is bytes, and need not be UTF-8, nor free of control characters: such a
    // file is dropped, opened and stored byte for byte; the next start's dialog opens in its
    // folder, lists it, and picking it there opens it again.
    void aNameThatIsNoUtf8IsOpenedStoredAndFoundAgain_data() {
        QTest::addColumn<QByteArray>("relative");  // under the test's folder
        QTest::addColumn<QString>("shown");
        QTest::newRow("the file's name")
            << QByteArray("caf\xe9.Bin") << QString::fromUtf8("caf\uFFFD.Bin");
        QTest::newRow("its folder's name")
            << QByteArray("d\xe9/image.Bin") << QStringLiteral("image.Bin");
        QTest::newRow("a UTF-8 folder beside")
            << QByteArray("d\xc3\xa9/x\xff.Bin") << QString::fromUtf8("x\uFFFD.Bin");
        QTest::newRow("a line break")
            << QByteArray("new\nline.Bin") << QString::fromUtf8("new\u2591line.Bin");
    }

    void aNameThatIsNoUtf8IsOpenedStoredAndFoundAgain() {
        QFETCH(QByteArray, relative);
        QFETCH(QString, shown);
        TempFolder folder;
        const std::string base = folder.Path().string();
        const std::string path = base + "/" + relative.toStdString();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        {
            const std::vector<std::uint8_t> bytes = SampleImage(kWholeImageLength);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        // An empty neighbour whose name is what the file's shows as: only the bytes tell the
        // two apart.
        if (shown.toStdString() != FileNameOf(path))
            std::ofstream(FolderOf(path) + "/" + shown.toStdString()) << "";
        const QString uri =
            QStringLiteral("file://") +
            QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/"));
        {
            Program program;
            if (!StartOnXServer(program)) return;
            QWidget* main = program.MainWidget();
            QCOMPARE(DropThroughX(main->mapToGlobal(At(PicturePixel())), {uri}),
                     std::optional<bool>(true));
            QTRY_COMPARE(Text(main, main_form::kLabel1), shown);
            QTRY_COMPARE(Text(main, main_form::kInfo), Report());
            QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), path);
        }
        // The next start reads the same bytes back; its dialog opens where the file lies and
        // lists it, and the file picked there is the file, not its look-alike.
        IniSettingsStore next;
        QCOMPARE(next.GetSetting("Velmora", "Path", "openfile", ""), path);
        Program program;
        program.main.Start();
        QByteArray folderShown;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            folderShown = QByteArray::fromStdString(dialog->Folder());
            QTreeView* list = FileList(dialog);
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).contains(shown); }, 5000));
            const QAbstractItemModel* model = list->model();
            QModelIndex row;
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->index(i, 0).data().toString() == shown &&
                    model->index(i, 1).data().toString() != QStringLiteral("0 bytes"))
                    row = model->index(i, 0);
            QVERIFY(row.isValid());
            list->scrollTo(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), shown);
            QTest::keyClick(list, Qt::Key_Return);
        });
        ClickOpen(program);
        QCOMPARE(folderShown, QByteArray::fromStdString(FolderOf(path)));
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), shown);
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
        QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), path);
    }

    void aDroppedShortImageShowsItsNameThenOneErrorBox() {
        TempFolder folder;
        const auto image = folder.Write("short.Bin", SampleImage(kShortImageLength));
        Program program;
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();

        int boxes = 0;
        QString text, nameWhileShown;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            ++boxes;
            text = box->text();
            nameWhileShown = Text(main, main_form::kLabel1);
            box->accept();
        });
        QCOMPARE(DropThroughX(main->mapToGlobal(At(PicturePixel())), {FileUri(image)}),
                 std::optional<bool>(true));
        QTRY_COMPARE(boxes, 1);
        QCOMPARE(text, QString::fromStdString(ShortImageFailure()));
        QCOMPARE(nameWhileShown, QStringLiteral("short.Bin"));
        QTRY_COMPARE(Text(main, main_form::kInfo), Report(kShortImageFields));
        QTest::qWait(300);
        QCOMPARE(boxes, 1);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void whileAnErrorBoxIsUpTheWindowTakesNoDrop() {
        TempFolder folder;
        const auto shortImage = folder.Write("short.Bin", SampleImage(kShortImageLength));
        const auto whole = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
        Program program;
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();
        const QPoint onPicture = main->mapToGlobal(At(PicturePixel()));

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
        TempFolder folder;
        const auto image = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
        Program program;
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();
        const QPoint onPicture = main->mapToGlobal(At(PicturePixel()));

        // Text, and the address of a file elsewhere: the drag shows the no-drop pointer.
        QCOMPARE(DropThroughX(onPicture, {QString::fromStdString(image.string())}, true),
                 std::optional<bool>(false));
        QCOMPARE(DropThroughX(onPicture, {QStringLiteral("https://example.com/STARSAT4200.Bin")}),
                 std::optional<bool>(false));
        QTest::qWait(200);
        QCOMPARE(Text(main, main_form::kLabel1), QStringLiteral("--"));
        QVERIFY(!IniText().contains(QStringLiteral("openfile")));

        QTest::mouseClick(main, Qt::LeftButton, {}, At(AreaCentrePixel(main_form::kCloseArea)));
        QVERIFY(program.about);
        QWidget* about = forms::WidgetOf(program.about->Form());
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(DropThroughX(about->mapToGlobal(At(AboutPicturePixel())), {FileUri(image)}),
                 std::optional<bool>(false));
        QVERIFY(!IniText().contains(QStringLiteral("openfile")));
    }

    // Blended once: by the alpha the window draws with where a compositing manager blends
    // by it, by the opacity property where none runs (and one started later reads it).
    void translucentByAlphaOrByPropertyNeverBoth_data() {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("no_compositing_manager") << false;
        QTest::newRow("compositing_manager") << true;
    }

    void translucentByAlphaOrByPropertyNeverBoth() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs a real X server");
        QFETCH(bool, compositing);
        std::optional<CompositingManagerSelection> manager;
        if (compositing) {
            manager.emplace();
            QVERIFY(manager->Owned());
        }
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(main->graphicsEffect());
        if (compositing) {
            QCOMPARE(WindowDepth(main), 32);
            QCOMPARE(main->windowOpacity(), 1.0);
            QVERIFY(effect && qAbs(effect->opacity() - kMainOpacity) < 1e-3);
        } else {
            QCOMPARE(WindowDepth(main), 24);
            QVERIFY(qAbs(main->windowOpacity() - kMainOpacity) < 1e-3);
            QVERIFY(!effect);
        }
    }

    // Under a bare X server (no window manager) the window follows the pointer itself.
    void dragFollowsThePointerUntilThatButtonIsReleased_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 3;
    }

    void dragFollowsThePointerUntilThatButtonIsReleased() {
        QFETCH(int, button);
        Program program;
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();
        const QPoint before = main->pos();
        const QPoint press = before + At(PicturePixel());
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
    StalledMount::KeepToThisTest();
    QTemporaryDir config;
    configFolder = &config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QtWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_windows_test.moc"
