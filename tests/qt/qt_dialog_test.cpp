// The Qt program's Open dialog through real widgets: its own dialog (where it opens, typed
// names, completion, the list as the folder changes, filters) and the desktop's through the portal.
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <cstdint>
#include <fstream>
#include <string>

#include "fake_portal.h"
#include "qt_fixtures.h"
#include "temp_folder.h"
#include "ui/file_picker_portal_qt.h"

namespace {

// Lists the types in the order of the combo box. Tests that press Down once to get from the
// firmware type to all files depend on that order.
QStringList TypesOffered(OpenFileDialog* dialog) {
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList offered;
    for (int i = 0; i < types->count(); ++i) offered << types->itemText(i);
    return offered;
}

}  // namespace

// Each test sets its handler with WhenModal before it clicks Open, because the click runs the
// modal dialog and the lines after it see the outcome. Handlers copy what they see into locals
// that are checked after the dialog has closed. A failing QCOMPARE or QVERIFY inside a handler
// returns from the handler alone, not from the test.
class QtDialogTest : public QtProgramTest {
    Q_OBJECT

private slots:
    void opensAnImageThroughTheRealDialog() {
        TempFolder folder;
        const auto image = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
        Program program;
        program.main.Start();
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));

        // Shows that the handler ran; without it, a dialog that did not come up would skip the
        // checks inside unnoticed.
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
        // Looks at the raw settings text, so the section and key are pinned along with the path.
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
        // Both "deeper" and "gone" are missing, so the search has to climb two levels to reach
        // "sub".
        QTest::newRow("above a gone folder") << "sub/gone/deeper/image.Bin"
                                             << "sub";
        // A remembered path that is itself a folder is opened as it is, not its parent.
        QTest::newRow("a folder") << "sub"
                                  << "sub";
    }
    void theDialogOpensInTheNearestFolderThatStillExists() {
        QFETCH(QString, remembered);
        QFETCH(QString, opensIn);
        TempFolder folder;
        std::filesystem::create_directory(folder.Path() / "sub");
        // One byte is enough, as the file only has to exist; the dialog is cancelled before
        // anything is read.
        std::ofstream(folder.Path() / "sub/image.Bin") << "x";
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile",
                                     (folder.Path() / remembered.toStdString()).string());
        program.main.Start();
        // The marker stays if the name box is not found, so the check for an empty name below
        // cannot pass by accident.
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
        // An empty "listed" means that the list is not checked, as for the home folder, whose
        // contents the test does not know.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opensIn");  // under the test's folder; "~" for home
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a folder") << "sub"
                                  << "sub" << QStringList{"inner.Bin"};
        // The folder shown must be the cleaned path: "sub/../sub/" is expected as "sub".
        QTest::newRow("a folder by a longer way") << "sub/../sub/"
                                                  << "sub" << QStringList{"inner.Bin"};
        QTest::newRow("the folder above") << ".."
                                          << ".." << QStringList();
        QTest::newRow("home") << "~"
                              << "~" << QStringList();
        // "*.TXT" must find "notes.txt" whatever the case and drop "x.Bin", while the folder "sub"
        // stays listed although it does not match. The empty "opensIn" means that the dialog stays
        // in the folder it was in.
        QTest::newRow("a pattern") << "*.TXT"
                                   << "" << QStringList{"notes.txt", "sub"};
    }
    void typedNamesThatAreNoFileKeepTheDialogUp() {
        QFETCH(QString, typed);
        QFETCH(QString, opensIn);
        QFETCH(QStringList, listed);
        TempFolder folder;
        // One level below the temporary folder, so that ".." leads to a folder of the test's own.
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
            // Read straight after the key, before the handler itself closes the dialog.
            stayed = dialog->isVisible();
            shown = FolderShown(dialog);
            left = name->text();
            // The folder is listed in the background, so the names get up to five seconds to
            // arrive. The result of the wait is ignored because the comparison after the dialog
            // shows the names actually found.
            if (!listed.isEmpty())
                (void)QTest::qWaitFor([&] { return ListedNames(dialog) == listed; }, 5000);
            names = ListedNames(dialog);
            dialog->reject();
        });
        ClickOpen(program);
        QVERIFY(stayed);
        // cleanPath turns the base with "/.." into the folder above, and the base with a bare "/"
        // into the base itself.
        const QString expected =
            opensIn == QLatin1String("~")
                ? QDir::homePath()
                : QDir::cleanPath(QString::fromStdString(base.string()) + "/" + opensIn);
        QCOMPARE(shown, expected);
        QCOMPARE(left, QString());
        if (!listed.isEmpty()) QCOMPARE(names, listed);
        // The label still has its starting text, so none of the typed names was opened as a file.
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
        // The neighbour differs in its first field, so the report tells which of the two files was
        // read even if the names were mixed up on the way.
        auto neighbour = SampleImage(kWholeImageLength);
        PutFieldBytes(neighbour, FirmwareFieldTable[0], "NEIGHBOUR");
        folder.Write("trail.Bin", neighbour);
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", folder.Path().string());
        program.main.Start();
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Return opens the file and so ends the dialog; the rest of the handler is for picking
            // in the list.
            if (typed) {
                name->setText(QStringLiteral("trail.Bin "));
                QTest::keyClick(name, Qt::Key_Return);
                return;
            }
            // A name that ends in a blank ends in no ".Bin": all files are listed.
            QTreeView* list = FileList(dialog);
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // One step down goes from the firmware type to all files.
            QTest::keyClick(types, Qt::Key_Down);
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() == 2; }, 5000);
            QCOMPARE(ListedNames(dialog), (QStringList{"trail.Bin", "trail.Bin "}));
            const QAbstractItemModel* model = list->model();
            QModelIndex row;
            // The row is found by its exact text, blank included, rather than by a fixed position.
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->index(i, 0).data().toString() == QStringLiteral("trail.Bin "))
                    row = model->index(i, 0);
            QVERIFY(row.isValid());
            // Item views take their mouse events on the viewport, and visualRect is given in its
            // coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
            // The click must carry the blank over into the name box, since a trimmed name there
            // would mean the neighbour.
            QCOMPARE(name->text(), QStringLiteral("trail.Bin "));
            QTest::keyClick(list, Qt::Key_Return);
        });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("trail.Bin "));
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
        // Compares the stored path as a plain string, so a blank lost while saving shows up here.
        QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), blank.string());
    }

    // What a person types is completed from the folder it leads into, names that are no UTF-8
    // among them, and a completion taken opens exactly that file; the places go where they say.
    void typedPathsAreCompletedAndPlacesGoWhereTheySay() {
        TempFolder folder;
        const std::string base = folder.Path().string();
        std::filesystem::create_directories(base + "/firmware/sub");
        std::ofstream(base + "/firmware/fw.Bin") << "x";
        // 0xE9 followed by a dot is not valid UTF-8. The dot also ends the hex escape: a hex digit
        // in its place would be read as part of it.
        const std::string odd = base + "/firmware/caf\xe9.Bin";
        {
            // Only this file holds a full image; "fw.Bin" has a single byte. The report at the end
            // therefore proves which one was opened.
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
            // Row 1 is "File System" and row 2 the remembered file's folder, as the list of places
            // compared below confirms.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            afterRoot = FolderShown(dialog);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(2)).center());
            afterLast = FolderShown(dialog);

            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setFocus();
            // Typed key by key, because a line edit offers completions for the user's edits and
            // not for setText.
            QTest::keyClicks(name, QString::fromStdString(base + "/firmware/"));
            QCompleter* completer = name->completer();
            QVERIFY(completer);
            // Three entries are expected: the two files and the folder "sub". The wait leaves time
            // for the folder to be read.
            QVERIFY(QTest::qWaitFor([&] { return completer->completionCount() == 3; }, 5000));
            for (int row = 0; row < completer->completionCount(); ++row) {
                completer->setCurrentRow(row);
                // Cuts off the base and "/firmware/", which is 10 characters, so that "fw.Bin" or
                // "sub/" remains. The base is counted in bytes, which equals characters for a
                // plain ASCII path.
                offered << completer->currentCompletion().mid(
                    static_cast<qsizetype>(base.size() + 10));
            }
            // "ca" fits one of the three names, so the completion taken below can only be the odd
            // one.
            QTest::keyClicks(name, QStringLiteral("ca"));
            QVERIFY(QTest::qWaitFor([&] { return completer->completionCount() == 1; }, 5000));
            QVERIFY(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
            // The keys go to the completion's popup: Down selects its entry and Return takes it,
            // which must open the file without a further key in the dialog.
            QTest::keyClick(completer->popup(), Qt::Key_Down);
            QTest::keyClick(completer->popup(), Qt::Key_Return);
            // Taken from the event loop, as the completion's list has closed.
            QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
        });
        ClickOpen(program);
        QCOMPARE(places, (QStringList{"Home", "File System", "firmware"}));
        QCOMPARE(afterRoot, QStringLiteral("/"));
        QCOMPARE(afterLast, QString::fromStdString(base + "/firmware"));
        // For display the bad byte becomes U+FFFD. The stored path below still has the byte 0xE9,
        // so the file was not looked up by its displayed name.
        QCOMPARE(offered, (QStringList{QString::fromUtf8("caf\uFFFD.Bin"), "fw.Bin", "sub/"}));
        // Retries for a while, as the file is opened from the event loop and may not be read yet
        // when the click returns.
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
            // The row must be there before it can be clicked; the list is empty until the folder
            // has been read.
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).size() == 1; }, 5000));
            const QModelIndex first = list->model()->index(0, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(first).center());
            std::ofstream(shownFolder + "/b.Bin") << "x";
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() == 2; }, 5000);
            withNew = ListedNames(dialog);
            // Taken after the list has grown, so it shows whether the selection survived the
            // update.
            picked = list->currentIndex().data().toString();
            // Removes the file that was not picked, so the list has to shrink around the
            // selection.
            std::filesystem::remove(shownFolder + "/b.Bin");
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() == 1; }, 5000);
            withoutNew = ListedNames(dialog);
            dialog->reject();
        });
        ClickOpen(program);
        QCOMPARE(withNew, (QStringList{"a.Bin", "b.Bin"}));
        QCOMPARE(picked, QStringLiteral("a.Bin"));
        // The list must return to the one entry left, which a model that only adds names would not
        // do.
        QCOMPARE(withoutNew, QStringList{"a.Bin"});
    }

    // A link in the folder into a share that never answers: the folder's own entries are listed
    // all the same, and the dialog takes its keys and its cancel meanwhile.
    void aLinkIntoStorageThatNeverAnswersHoldsUpNothingElse() {
        if (!StalledMount::Possible(VELMORA_SLOW_FS)) QSKIP("needs root and /dev/fuse");
        TempFolder folder;
        // Declared after the folder, so it is destroyed before the folder that contains its mount
        // point.
        const StalledMount share(VELMORA_SLOW_FS, folder.Path() / "served",
                                 folder.Path() / "share");
        QVERIFY(share.Mounted());
        const std::filesystem::path images = folder.Path() / "images";
        std::filesystem::create_directory(images);
        // Making the link does not touch its target, so this line cannot hang on the share;
        // looking through the link later could.
        std::filesystem::create_symlink(folder.Path() / "share/firmware", images / "nas");
        for (const char* name : {"a.Bin", "b.Bin"}) std::ofstream(images / name) << "x";
        Program program;
        program.settings.SaveSetting("Velmora", "Path", "openfile", images.string());
        program.main.Start();
        QStringList listed;
        bool cancelled = false;
        QElapsedTimer shown;
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            // The clock starts with the dialog already up, so the time to start the program is not
            // counted.
            shown.start();
            (void)QTest::qWaitFor([&] { return ListedNames(dialog).size() >= 2; }, 5000);
            listed = ListedNames(dialog);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The keys must show in the box at once, which they would not do if the interface
            // thread were waiting on the share.
            QTest::keyClicks(name, QStringLiteral("a.B"));
            QCOMPARE(name->text(), QStringLiteral("a.B"));
            QTest::keyClick(dialog, Qt::Key_Escape);
            cancelled = !dialog->isVisible();
        });
        ClickOpen(program);
        // Exactly the two plain files are expected; the link "nas" is not among the names listed
        // by then.
        QCOMPARE(listed, (QStringList{"a.Bin", "b.Bin"}));
        QVERIFY(cancelled);
        // The limit is below the five seconds the wait for the names may take, so a listing that
        // used up its wait fails here too.
        QVERIFY2(shown.elapsed() < 4000, "the dialog waited on the share");
        QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));
    }

    // The desktop's chooser through the portal, as a scripted portal on a bus of the test's own
    // sees it asked and answers: the request, and what each answer leaves behind. A portal that
    // fails, keeps silent or goes away gives the program's own dialog, never a dead Open.
    void theDesktopsChooserIsAskedThroughThePortal_data() {
        // The kind travels as an int and is cast back to the enum below. The code matters for
        // Respond alone; the other rows carry 0 as a filler.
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
        // Declared first and so destroyed last, after the portal and the pickers that hold
        // connections to it.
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
        // Encodes the raw bytes and leaves the slashes alone: "/d\xe9/caf\xe9.Bin" ends up as
        // "/d%E9/caf%E9.Bin". Going through a QString first would lose the bytes that are no
        // UTF-8.
        const QString uri =
            QStringLiteral("file://") +
            QString::fromLatin1(QByteArray::fromStdString(chosen).toPercentEncoding("/"));
        FakePortal portal(bus.Connect(QStringLiteral("portal")),
                          {static_cast<PortalScript::Kind>(kind), code, {uri}});
        QVERIFY(portal.Registered());
        // The program keeps a pointer to the chooser, and the chooser is built on this picker, so
        // both are declared before the program and outlive it.
        QtFilePicker own;
        PortalFilePicker chooser(own, bus.Connect(QStringLiteral("program")),
                                 std::chrono::milliseconds(500));
        Program program(&chooser);
        // "old.Bin" is not there, but its folder is, and that folder is what the chooser must be
        // given.
        program.settings.SaveSetting("Velmora", "Path", "openfile", remembered + "/old.Bin");
        program.main.Start();
        // While the chooser is up the main window takes no drop and no click on Open: with a
        // real X server's pointer, which a modal dialog's blocking meets as the user's does.
        std::optional<bool> dropped;
        // Counts the portal's calls on every platform, because the increment comes first in the
        // condition below. Only the first call on X11 goes on to the drop and the click; a second
        // call would otherwise start them again.
        int calls = 0;
        portal.whileAsked = [&] {
            if (++calls > 1 || QGuiApplication::platformName() != QLatin1String("xcb") ||
                !QTest::qWaitForWindowExposed(program.MainWidget()))
                return;
            dropped = DropThroughX(program.MainWidget()->mapToGlobal(At(PicturePixel())),
                                   {FileUri(chosen)});
            const QPoint open =
                program.MainWidget()->mapToGlobal(At(AreaCentrePixel(main_form::kOpenArea)));
            // A separate process moves the pointer, so the click arrives through the X server and
            // meets the modal blocking on its way.
            QProcess xdotool;
            xdotool.start(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(open.x()), QString::number(open.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
            (void)QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 5000);
            // Gives the click time to be delivered. If the window accepted it, a second request
            // would come and the count of calls would be 2.
            QTest::qWait(300);
        };
        // Only where it is to come: a handler left waiting would take the next test's dialog.
        bool ownShown = false;
        // The portal's answer alone must settle the other cases, so no handler is set for them.
        if (ownDialog)
            WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
                ownShown = true;
                // Compares the folder as stored bytes; its displayed text would have lost the
                // 0xE9.
                QCOMPARE(dialog->Folder(), remembered);
                dialog->reject();
            });
        ClickOpen(program);
        QCOMPARE(ownShown, ownDialog);

        QVERIFY(portal.call);
        // One click on Open, one request: neither the click under the chooser nor a retry may add
        // another.
        QCOMPARE(calls, 1);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(dropped, std::optional<bool>(false));
        QCOMPARE(portal.call->title, QStringLiteral("Open File"));
        QVERIFY2(portal.call->ownerBlocked, "the main window took input under the chooser");
        // On X11 the parent is named by its window id in hexadecimal, so id 4194311 gives
        // "x11:400007". Elsewhere the string is empty.
        const QString parent =
            QGuiApplication::platformName() == QLatin1String("xcb")
                ? QStringLiteral("x11:%1").arg(program.MainWidget()->winId(), 0, 16)
                : QString();
        QCOMPARE(portal.call->parent, parent);
        QCOMPARE(portal.call->options.value(QStringLiteral("modal")).toBool(), true);
        QCOMPARE(portal.call->options.value(QStringLiteral("multiple")).toBool(), false);
        // The folder is sent as bytes with a closing zero, hence size() + 1; c_str() guarantees
        // that the zero is there.
        QCOMPARE(portal.call->options.value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray(remembered.c_str(), static_cast<qsizetype>(remembered.size() + 1)));
        const QList<QPair<QString, QStringList>> filters = FiltersOf(portal.call->options);
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters[0].first, QStringLiteral("Firmware (*.Bin)"));
        // The portal's patterns heed case, so each letter is given in both cases to match ".Bin",
        // ".bin" and ".BIN" alike.
        QCOMPARE(filters[0].second, QStringList{QStringLiteral("*.[bB][iI][nN]")});
        QCOMPARE(filters[1].first, QStringLiteral("All Files (*.*)"));
        QCOMPARE(filters[1].second, QStringList{QStringLiteral("*")});
        QCOMPARE(CurrentFilterOf(portal.call->options), QStringLiteral("Firmware (*.Bin)"));

        // Only an answer of code 0 opens and stores the file. The script sends the URI with codes
        // 1 and 2 as well, so the program has to go by the code.
        if (kind == PortalScript::Respond && code == 0) {
            QCOMPARE(Text(program.MainWidget(), main_form::kLabel1),
                     QString::fromUtf8("caf\uFFFD.Bin"));
            QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report());
            QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""), chosen);
        } else {
            // Holds for the fallback too, because its handler rejects the dialog: nothing is
            // opened and the remembered path stays as it was.
            QCOMPARE(Text(program.MainWidget(), main_form::kLabel1), QStringLiteral("--"));
            QCOMPARE(program.settings.GetSetting("Velmora", "Path", "openfile", ""),
                     remembered + "/old.Bin");
        }
        // Whatever blocked the main window during the request must be gone, or the window would
        // take no more input.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Case is ignored and the whole name has to match, so "x.bin.bak" is no firmware file. "*.*"
    // takes every name, even "README", which has no dot. The three spellings of "x.bin" need a
    // file system that tells them apart.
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
            // Three names could be listed before a wrong fourth arrives; the pause gives such a
            // name the chance to show.
            QTest::qWait(100);
            firmware = ListedNames(dialog);
            // The user picks the second entry in the list of types.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QTest::keyClick(types, Qt::Key_Down);
            // All five files must appear, so the change of type has to bring back names the first
            // filter left out.
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).size() == 5; }, 5000));
            all = ListedNames(dialog);
            dialog->reject();
        });
        ClickOpen(program);

        // The order is part of the check: upper case sorts before lower case, so "X.BIN" comes
        // first and "x.Bin" before "x.bin".
        QCOMPARE(firmware, (QStringList{"X.BIN", "x.Bin", "x.bin"}));
        QCOMPARE(all, (QStringList{"README", "X.BIN", "x.Bin", "x.bin", "x.bin.bak"}));
    }
};

int main(int argc, char** argv) { return RunQtTest<QtDialogTest>(argc, argv); }

#include "qt_dialog_test.moc"
