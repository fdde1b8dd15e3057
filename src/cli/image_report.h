#pragma once

#include <string>

#include "inspection/read_image_fields.h"

// The block a person reads for one file: the path on its own line, then one aligned line per
// field that was reached ("Bootloader : ..."), each ending in a line break. The field texts are
// decoded through the platform's code page, as the window shows them; control characters,
// which a terminal could take as commands, show as U+FFFD.
std::string FormatTextReport(const std::string& path, const ImageFields& fields);

// One JSON object on one line, with a line break: exactly the keys path, length (null when
// the file could not be opened as an image), Bootloader, Maincode, CAS_data, Defaultdb,
// Userdb (the decoded text, or null when not reached) and error (the failure, or null).
std::string FormatJsonReport(const std::string& path, const ImageFields& fields);
