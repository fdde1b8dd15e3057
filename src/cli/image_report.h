#pragma once

#include <string>
#include <string_view>

#include "inspection/read_image_fields.h"

// The block a person reads for one file, appended to `out`: the path on its own line, then
// one aligned line per field that was reached ("Bootloader : ..."), each ending in a line
// break. The path and the texts are shown as the window shows them (DisplayNameText,
// DisplayFieldText), so no name or field can break a line, send a terminal a command or
// reorder what is shown.
void AppendTextReport(std::string& out, std::string_view path, const ImageFields& fields);

// One JSON object on one line, with a line break, appended to `out`: the keys path, path_bytes
// (only for a path that is not valid UTF-8: its exact bytes in base64, the path then showing
// U+FFFD for each invalid byte), length (null when the file could not be opened as an image),
// Bootloader, Maincode, CAS_data, Defaultdb, Userdb (the text decoded through the code page,
// or null when not reached) and error (the failure, or null).
void AppendJsonReport(std::string& out, std::string_view path, const ImageFields& fields);
