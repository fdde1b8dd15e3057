// Files dropped on the Qt program's windows from outside, through the X drag-and-drop
// protocol: what is opened, stored and found again, and when a drop is refused.
#include <QLineEdit>
#include <QMessageBox>

#include <cstdint>
#include <fstream>
#include <string>

#include "common/folder_path.h"
#include "qt_fixtures.h"
#include "temp_folder.h"

// Starts the program on a real X server, lets a separate client process drag items onto its
// windows, and checks the client's answer against the labels, the report and the settings file. A
// test that expects a dialog or an error box passes a handler to WhenModal before the action that
// raises it, because the modal widget then runs its own event loop. What a drop causes is polled
// for with QTRY_COMPARE, since the client's exit does not prove that the window has finished its
// work. Every test builds its own folder and Program, and the base class removes the settings file
// beforehand.
class QtDropTest : public QtProgramTest {
    Q_OBJECT

private slots:
    // Files dropped from outside, through the X drag-and-drop protocol.
    void theFirstDroppedFileOpensAsIfChosenInTheDialog_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("name");
        const QString name = QStringLiteral("STARSAT 4200.Bin");
        QTest::newRow("on the picture") << At(PicturePixel()) << name;
        QTest::newRow("on the file name") << At(LabelCentrePixel(main_form::kLabel1)) << name;
        QTest::newRow("on the report") << At(LabelCentrePixel(main_form::kInfo)) << name;
        // Both letters take two bytes in UTF-8, so this name travels percent-encoded in the URI: Ω
        // goes as %CE%A9.
        QTest::newRow("beyond ASCII")
            << At(PicturePixel()) << QString::fromUtf8("Ωmega 4200 ß.Bin");
    }
    void theFirstDroppedFileOpensAsIfChosenInTheDialog() {
        QFETCH(QPoint, at);
        QFETCH(QString, name);
        TempFolder folder;
        const auto image = folder.Write(name.toStdString(), SampleImage(kWholeImageLength));
        // A second file in the same drag, with a name and length of its own, so opening it instead
        // of the first would change the label and the report.
        const auto other = folder.Write("other.Bin", SampleImage(kShortImageLength));
        Program program;
        // StartOnXServer has already recorded the skip or the failure, so the test only has to
        // leave.
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();

        QCOMPARE(DropThroughX(main->mapToGlobal(at), {FileUri(image), FileUri(other)}),
                 std::optional<bool>(true));
        QTRY_COMPARE(Text(main, main_form::kLabel1), name);
        QTRY_COMPARE(Text(main, main_form::kInfo), Report());
        // IniText decodes the file as UTF-8, so the row beyond ASCII also requires the name to be
        // stored unescaped.
        QVERIFY(IniText().contains(QStringLiteral("[Path]\nopenfile=") +
                                   QString::fromStdString(image.string())));

        // The next dialog opens where the dropped file lies.
        QString folderShown;
        // Must be armed before the click: ClickOpen comes back only once the dialog has closed,
        // and by then folderShown is set.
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
        // The byte 0xE9 opens a three-byte UTF-8 sequence, but a full stop follows, so the label
        // shows U+FFFD in its place.
        QTest::newRow("the file's name")
            << QByteArray("caf\xe9.Bin") << QString::fromUtf8("caf\uFFFD.Bin");
        // The label shows the file name alone, so the bad byte is visible only in the stored path
        // and the dialog's folder.
        QTest::newRow("its folder's name")
            << QByteArray("d\xe9/image.Bin") << QStringLiteral("image.Bin");
        // Valid UTF-8 in the folder and a byte that UTF-8 never uses in the name: one path holds
        // both kinds.
        QTest::newRow("a UTF-8 folder beside")
            << QByteArray("d\xc3\xa9/x\xff.Bin") << QString::fromUtf8("x\uFFFD.Bin");
        // Valid UTF-8, but a control character: the line feed is shown as U+2591 so that the label
        // stays on one line.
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
        // FileUri would go through QString and turn a bad byte into U+FFFD. Encoding the raw bytes
        // keeps them: caf\xe9.Bin becomes caf%E9.Bin, and a line feed becomes %0A. Slashes are
        // exempt so that the path keeps its parts.
        const QString uri =
            QStringLiteral("file://") +
            QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/"));
        {
            // This Program ends with the block, so the store created afterwards has to get the
            // path from the settings file.
            Program program;
            if (!StartOnXServer(program)) return;
            QWidget* main = program.MainWidget();
            QCOMPARE(DropThroughX(main->mapToGlobal(At(PicturePixel())), {uri}),
                     std::optional<bool>(true));
            QTRY_COMPARE(Text(main, main_form::kLabel1), shown);
            QTRY_COMPARE(Text(main, main_form::kInfo), Report());
            // Compares bytes; the label could not tell the file from its look-alike.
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
            // Kept as bytes, because FolderShown's QString would show different bad bytes as the
            // same U+FFFD.
            folderShown = QByteArray::fromStdString(dialog->Folder());
            QTreeView* list = FileList(dialog);
            // The list may fill after the dialog is up, hence the wait. A failed check here leaves
            // only the handler; WhenModal then closes the dialog.
            QVERIFY(QTest::qWaitFor([&] { return ListedNames(dialog).contains(shown); }, 5000));
            const QAbstractItemModel* model = list->model();
            // Both files can show the same name, so the size column decides: the neighbour has 0
            // bytes and is passed over.
            QModelIndex row;
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->index(i, 0).data().toString() == shown &&
                    model->index(i, 1).data().toString() != QStringLiteral("0 bytes"))
                    row = model->index(i, 0);
            QVERIFY(row.isValid());
            // A row out of view has its rectangle outside the viewport, where the click would miss
            // it.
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
        // The label is read while the box is still up, which proves that the name is set before
        // the error is reported.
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
        // Gives a second box time to appear. The handler runs for the first box only, so a second
        // one would be found as the active modal widget.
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
            // Runs inside the box's event loop. DropThroughX keeps handling events while its
            // client runs, so the blocked window can still answer.
            ++boxes;
            // The window takes no click while the box is up, and no drop either.
            secondDrop = DropThroughX(onPicture, {FileUri(whole)});
            box->accept();
        });
        QCOMPARE(DropThroughX(onPicture, {FileUri(shortImage)}), std::optional<bool>(true));
        QTRY_COMPARE(boxes, 1);
        // False means an explicit refusal; a client that got no answer would give an empty
        // optional and fail here.
        QCOMPARE(secondDrop, std::optional<bool>(false));
        QTest::qWait(300);
        QCOMPARE(Text(main, main_form::kLabel1), QStringLiteral("short.Bin"));
        QCOMPARE(boxes, 1);
        // The short image's path stays stored although reading it raised an error.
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
        // The name ends like an accepted image, so the refusal must come from the address not
        // being a local file.
        QCOMPARE(DropThroughX(onPicture, {QStringLiteral("https://example.com/STARSAT4200.Bin")}),
                 std::optional<bool>(false));
        // Leaves time for a wrongly accepted item to take effect before the label and the settings
        // are checked.
        QTest::qWait(200);
        QCOMPARE(Text(main, main_form::kLabel1), QStringLiteral("--"));
        QVERIFY(!IniText().contains(QStringLiteral("openfile")));

        // The click makes the main window call Program's callback, which creates and starts the
        // about window.
        QTest::mouseClick(main, Qt::LeftButton, {}, At(AreaCentrePixel(main_form::kCloseArea)));
        QVERIFY(program.about);
        QWidget* about = forms::WidgetOf(program.about->Form());
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // The same kind of URI that the main window accepts in the other tests, so the refusal is
        // the about window's own.
        QCOMPARE(DropThroughX(about->mapToGlobal(At(AboutPicturePixel())), {FileUri(image)}),
                 std::optional<bool>(false));
        QVERIFY(!IniText().contains(QStringLiteral("openfile")));
    }
};

int main(int argc, char** argv) { return RunQtTest<QtDropTest>(argc, argv); }

#include "qt_drop_test.moc"
