#pragma once

#include <string>

#include "inspection/firmware_field_table.h"
#include "inspection/inspection_host.h"

// Reads the image at `path` (UTF-8) and extracts the five fields in table order. Any failure is
// shown through `host` in one error box; the record then holds the fields filled before it (none
// when the read failed). Always returns a record.
FirmwareInfo InspectFirmwareImage(const std::string& path, InspectionHost& host);
