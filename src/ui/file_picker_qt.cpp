#include "ui/file_picker_qt.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTimer>

#include "common/folder_path.h"
#include "common/utf8.h"
#include "forms/activation_qt.h"
#include "forms/form_qt.h"
#include "ui/file_filter.h"

namespace {

// Qt names files in UTF-8 only: a folder whose path is not UTF-8 cannot be shown, and handed
// over it would leave the dialog in the working folder. The nearest folder above it that Qt
// can name is shown instead.
QString ShowableFolder(std::string folder) {
    while (!folder.empty() && !IsValidUtf8(folder) && FolderOf(folder) != folder)
        folder = FolderOf(folder);
    return IsValidUtf8(folder) ? QString::fromStdString(folder) : QString();
}

QStringList QtPatterns(const std::string& windowsPattern) {
    QStringList patterns;
    for (const std::string& pattern : UnixNamePatterns(windowsPattern))
        patterns << QString::fromStdString(pattern);
    return patterns;
}

}  // namespace

std::optional<OpenFileChoice> QtFilePicker::Pick(const OpenFileRequest& request) {
    QWidget* owner = request.owner ? forms::WidgetOf(*request.owner) : nullptr;
    const forms::FocusReturn focus(owner);
    QFileDialog dialog(owner, QString::fromStdString(request.title),
                       ShowableFolder(request.initialFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // One file, and a typed name that does not exist is accepted like any other.
    dialog.setFileMode(QFileDialog::AnyFile);

    const std::vector<FileFilterEntry> entries = ParseFileFilter(request.filter);
    QStringList descriptions;
    for (const FileFilterEntry& entry : entries)
        descriptions << QString::fromStdString(entry.description);
    dialog.setNameFilters(descriptions);

    // Qt reads its patterns out of the descriptions; the model is then given the Windows
    // meaning of each, once Qt has applied its own.
    const auto applyWindowsPatterns = [&dialog, &entries](const QString& description) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        for (const FileFilterEntry& entry : entries)
            if (model && QString::fromStdString(entry.description) == description) {
                model->setNameFilterDisables(false);
                model->setNameFilters(QtPatterns(entry.pattern));
            }
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& description) {
                         QTimer::singleShot(0, &dialog, [=] { applyWindowsPatterns(description); });
                     });
    if (!descriptions.isEmpty()) {
        dialog.selectNameFilter(descriptions.front());
        QTimer::singleShot(0, &dialog, [=] { applyWindowsPatterns(descriptions.front()); });
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = QDir::toNativeSeparators(dialog.selectedFiles().front());
    return OpenFileChoice{path.toStdString(), QFileInfo(path).fileName().toStdString()};
}
