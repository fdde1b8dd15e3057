#include "forms/dropped_files_qt.h"

#include <QMimeData>
#include <QUrl>

namespace forms {

namespace {

// The file's path exactly as its name is stored: the URL's percent-decoded bytes. Qt's own
// toLocalFile() decodes them as UTF-8, which turns every byte of a name that is not UTF-8
// into U+FFFD, naming no file.
std::string PathBytes(const QUrl& url) {
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (url.host().isEmpty()) return path.toStdString();
    // A file URL with a host names a share, as toLocalFile() gives it.
    return (QStringLiteral("//") + url.host()).toStdString() + path.toStdString();
}

}  // namespace

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(PathBytes(url));
    return paths;
}

}  // namespace forms
