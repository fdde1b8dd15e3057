#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace forms {

// The local files a drag carries, as full paths in the drag's order: each the bytes that name
// the file, UTF-8 whenever the name is; nothing when it carries none (text, or addresses of
// remote files).
std::vector<std::string> LocalFiles(const QMimeData* data);

}  // namespace forms
