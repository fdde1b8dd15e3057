/*
 * Looks up widgets by object name and turns what they show into strings that tests can compare,
 * reads the settings file straight from disk, and runs the external drag client. The client's exit
 * code becomes a three-way result, so a refusal is never confused with a client that crashed or
 * hung.
 */
#include "qt_fixtures.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QUrl>

// Points at a local of RunQtTest, so it is valid only while that function runs.
QTemporaryDir* configFolder = nullptr;

QString Text(QWidget* form, int label) {
    auto* widget = form->findChild<QLabel*>(QStringLiteral("label%1").arg(label));
    // A missing label gives a text that fails the comparison instead of a null dereference.
    return widget ? widget->text() : QStringLiteral("<no label>");
}

QString IniText() {
    QFile ini(configFolder->filePath(QStringLiteral("Velmora/Velmora.ini")));
    return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
}

QTreeView* FileList(OpenFileDialog* dialog) {
    return dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
}

QStringList ListedNames(OpenFileDialog* dialog) {
    const QAbstractItemModel* model = FileList(dialog)->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    // Sorted so that comparisons do not depend on the order of the view.
    names.sort();
    return names;
}

QString FolderShown(OpenFileDialog* dialog) { return QString::fromStdString(dialog->Folder()); }

void TypeAndOpen(OpenFileDialog* dialog, const std::filesystem::path& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // On failure this returns from TypeAndOpen only; the caller carries on.
    QVERIFY(name);
    name->setText(QString::fromStdString(path.string()));
    QTest::keyClick(name, Qt::Key_Return);
}

std::optional<bool> DropThroughX(QPoint at, const QStringList& items, bool asText) {
    QProcess client;
    QStringList arguments;
    if (asText) arguments << QStringLiteral("--text");
    arguments << QString::number(at.x()) << QString::number(at.y()) << items;
    client.start(QStringLiteral(VELMORA_XDND_DROP), arguments);
    // Waiting this way keeps the event loop running, which the window under test needs to answer
    // the client. After 20 seconds the client is killed and counts as no answer.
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

QString Report(std::size_t filled) { return QString::fromStdString(SampleReport(filled)); }

QPoint At(ClientPixel pixel) { return {pixel.x, pixel.y}; }
