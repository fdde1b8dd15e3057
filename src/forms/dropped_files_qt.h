#pragma once

#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QUrl;

namespace forms {

// The path a local file's URL names, exactly as its name is stored: the URL's percent-decoded
// bytes ("//host/path" for a URL with a host); nothing for a URL that names no local file.
std::optional<std::string> LocalFilePath(const QUrl& url);

// The local files a drag carries, as full paths in the drag's order: each the bytes that name
// the file, UTF-8 whenever the name is; nothing when it carries none (text, or addresses of
// remote files).
std::vector<std::string> LocalFiles(const QMimeData* data);

}  // namespace forms
