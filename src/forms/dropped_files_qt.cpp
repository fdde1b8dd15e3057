#include "forms/dropped_files_qt.h"

#include <QMimeData>
#include <QUrl>

namespace forms {

// Qt's own toLocalFile() decodes the bytes as UTF-8, which turns every byte of a name that is
// not UTF-8 into U+FFFD, naming no file.
std::optional<std::string> LocalFilePath(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (url.host().isEmpty()) return path.toStdString();
    // A file URL with a host names a share, as toLocalFile() gives it.
    return (QStringLiteral("//") + url.host()).toStdString() + path.toStdString();
}

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (std::optional<std::string> path = LocalFilePath(url)) paths.push_back(*path);
    return paths;
}

}  // namespace forms
