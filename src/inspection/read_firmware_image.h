#pragma once

#include <cstdint>
#include <string>

#include "inspection/firmware_image.h"
#include "inspection/inspection_host.h"

// Reads the whole file at `path` (UTF-8) into `image` with one read, then lets `host` process the
// events already pending. Returns the number of bytes read (> 0) with the image filled, or 0
// with the image empty and `failure` holding the platform's description of what went wrong.
// The file is opened read-only, nothing is created, and it is closed again on every path
// before this returns. Shows nothing itself.
std::int32_t ReadFirmwareImage(const std::string& path, FirmwareImage& image, InspectionHost& host,
                               std::string& failure);
