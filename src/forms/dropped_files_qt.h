#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace forms {

// The local files a drag carries, as full paths (UTF-8) in the drag's order; nothing when it
// carries none (text, or addresses of remote files).
std::vector<std::string> LocalFiles(const QMimeData* data);

}  // namespace forms
