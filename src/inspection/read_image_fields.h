#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "inspection/firmware_field_table.h"
#include "inspection/image_file.h"

// What one image file yields when only its length and its five field windows are read.
struct ImageFields {
    // The file's length; 0 when it could not be opened as an image.
    std::int32_t length = 0;
    // The rows before a failure filled, in table order; the rest empty.
    FirmwareInfo info;
    // How many rows of FirmwareFieldTable were filled: 5 when the image holds every window.
    std::size_t filled = 0;
    // The description of the failure that stopped the read; empty when all five were filled.
    std::string failure;
};

// Reads the five field windows of the image at `path` (UTF-8) and nothing else of it. For any
// file that does not change while it is read, the record and the failure text are those that
// InspectFirmwareImage gives after reading the whole file. The file is opened read-only,
// shared for reading, and closed before this returns.
ImageFields ReadImageFields(const std::string& path);

// The same for a file already opened (or refused) as an image; no exception is thrown for a
// file that fails, so a walk of many files pays nothing extra for the short ones.
ImageFields ReadImageFields(const ImageFile& file);
// The same into `fields`, whose texts keep their capacity from the file read into it before: a
// walk of many files allocates nothing for them.
void ReadImageFields(const ImageFile& file, ImageFields& fields);
