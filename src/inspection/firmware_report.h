#pragma once

#include <string>

#include "inspection/firmware_field_table.h"

// The five fields in table order, joined by CR LF with none after the last; an empty field
// still takes its line, so the report always has five lines.
std::string FormatFirmwareInfo(const FirmwareInfo& info);
