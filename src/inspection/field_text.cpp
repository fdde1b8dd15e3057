#include "inspection/field_text.h"

namespace {

std::string OutOfRangeText(std::int64_t offset, std::int32_t imageLength) {
    return "Offset " + std::to_string(offset) + " is outside the image, which holds " +
           std::to_string(imageLength) + " bytes.";
}

}  // namespace

FieldOutOfRange::FieldOutOfRange(std::int64_t offset, std::int32_t imageLength)
    : std::out_of_range(OutOfRangeText(offset, imageLength)) {}

std::string ExtractFieldText(const FirmwareImage& image, std::int32_t first, std::int32_t last) {
    std::string text;
    // 64-bit so that a window ending at the largest 32-bit offset still terminates.
    for (std::int64_t offset = first; offset <= last; ++offset) {
        if (offset < 0 || offset >= image.Length()) throw FieldOutOfRange(offset, image.Length());
        const std::uint8_t byte = image[static_cast<std::int32_t>(offset)];
        text += (byte == 0x00 || byte == 0xFF) ? ' ' : static_cast<char>(byte);
    }
    return text;
}
