#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "inspection/firmware_image.h"

// A field window that runs past either end of the image.
class FieldOutOfRange : public std::out_of_range {
public:
    FieldOutOfRange(std::int64_t offset, std::int32_t imageLength);
};

// The first offset of first..last (ascending) that lies outside an image of `imageLength`
// bytes, or nothing when there is none (first > last is no window at all). For readers that
// must not throw per file.
std::optional<std::int64_t> FirstOffsetOutside(std::int32_t first, std::int32_t last,
                                               std::int32_t imageLength);

// What FieldOutOfRange says of `offset` in an image of `imageLength` bytes.
std::string OutOfRangeText(std::int64_t offset, std::int32_t imageLength);

// Throws FieldOutOfRange for the first offset of first..last (ascending) that lies outside an
// image of `imageLength` bytes: below 0, or at or past its end. first > last is no window at
// all and never throws.
void RequireFieldInside(std::int32_t first, std::int32_t last, std::int32_t imageLength);

// The text of `count` window bytes: one character per byte, a space for every 0x00 and 0xFF.
std::string FieldText(const std::uint8_t* bytes, std::size_t count);
// The same into `text`, which keeps its capacity.
void AssignFieldText(std::string& text, const std::uint8_t* bytes, std::size_t count);

// The text of the window first..last (both inclusive): one character per byte, with a space
// for every 0x00 and 0xFF. Zero bytes do not end the text and nothing is trimmed, so the
// result has last - first + 1 characters; first > last gives the empty text.
// The characters are the image's own 8-bit bytes: a front end decodes them for display.
// Throws FieldOutOfRange, and returns nothing of the window, if any offset lies outside it.
std::string ExtractFieldText(const FirmwareImage& image, std::int32_t first, std::int32_t last);
