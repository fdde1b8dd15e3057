#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inspection/field_text.h"
#include "inspection/firmware_field_table.h"

// The length of the shortest image that holds every field window whole (982,971 bytes).
inline constexpr std::size_t kWholeImageLength =
    static_cast<std::size_t>(FirmwareFieldTable.back().last) + 1;

// An image of `length` bytes, 0xFF like erased flash, whose field windows (those that fit)
// hold "<row name> V1" followed by zero bytes.
inline std::vector<std::uint8_t> SampleImage(std::size_t length) {
    std::vector<std::uint8_t> image(length, 0xFF);
    for (const FirmwareField& field : FirmwareFieldTable) {
        const std::string text = std::string(field.name) + " V1";
        for (std::int32_t offset = field.first; offset <= field.last; ++offset) {
            if (static_cast<std::size_t>(offset) >= length) return image;
            const auto index = static_cast<std::size_t>(offset - field.first);
            image[static_cast<std::size_t>(offset)] =
                index < text.size() ? static_cast<std::uint8_t>(text[index]) : 0x00;
        }
    }
    return image;
}

// The text a sample image's field window yields: the name, " V1", then a space per zero byte.
inline std::string SampleFieldText(const FirmwareField& field) {
    std::string text = std::string(field.name) + " V1";
    text.resize(static_cast<std::size_t>(field.last - field.first + 1), ' ');
    return text;
}

// Writes `bytes` into the start of `field`'s window of `image`, which must hold the window.
inline void PutFieldBytes(std::vector<std::uint8_t>& image, const FirmwareField& field,
                          std::string_view bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + field.first);
}

// An image that ends between the second and the third field windows: its first two fields
// are read, and the third fails.
inline constexpr std::size_t kShortImageLength = 100000;
inline constexpr std::size_t kShortImageFields = 2;
static_assert(FirmwareFieldTable[kShortImageFields - 1].last < std::int32_t{kShortImageLength} &&
              std::int32_t{kShortImageLength} <= FirmwareFieldTable[kShortImageFields].first);

// The failure a short sample image gives: the first field window it does not hold.
inline std::string ShortImageFailure() {
    return OutOfRangeText(FirmwareFieldTable[kShortImageFields].first,
                          std::int32_t{kShortImageLength});
}

// What the main window shows for a sample image whose first `filled` fields were read: each
// line a field's text, or empty when not reached; lines ended by CR LF, as the labels take
// them. UTF-8.
inline std::string SampleReport(std::size_t filled = FirmwareFieldTable.size()) {
    std::string report;
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row)
        report += (row == 0 ? "" : "\r\n") +
                  (row < filled ? SampleFieldText(FirmwareFieldTable[row]) : std::string());
    return report;
}
