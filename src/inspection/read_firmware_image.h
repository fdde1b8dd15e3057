#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "inspection/firmware_image.h"
#include "inspection/inspection_host.h"

// What one read of an image gave: its length, or why there is none.
struct FirmwareImageRead {
    std::int32_t length = 0;             // bytes read, > 0; 0 when the read failed
    std::optional<std::string> failure;  // the platform's description of what went wrong

    static FirmwareImageRead Read(std::int32_t length) { return {length, std::nullopt}; }
    static FirmwareImageRead Failed(std::string description) { return {0, std::move(description)}; }
    bool Succeeded() const { return !failure; }
};

// Reads the whole file at `path` (UTF-8) into `image` with one read, then lets `host` process the
// events already pending. Gives the number of bytes read with the image filled, or the failure
// with the image empty. The file is opened read-only, nothing is created, and it is closed
// again on every path before this returns. Shows nothing itself.
FirmwareImageRead ReadFirmwareImage(const std::string& path, FirmwareImage& image,
                                    InspectionHost& host);
