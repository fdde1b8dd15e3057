#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>
#include <vector>

namespace forms {

// The full paths (UTF-8) a WM_DROPFILES carries, in its order, and releases the drop: the
// handle is gone when this returns. Only full paths of the file system are taken (a drive's,
// or a share's): Wine hands a drag of remote addresses over as a drop with names that are none.
std::vector<std::string> TakeDroppedFiles(HDROP drop);

}  // namespace forms
