/*
 * Turns an inclusive window of image bytes into text, one character per byte. ExtractFieldText
 * checks the window before touching the bytes and throws if it leaves the image.
 * FirstOffsetOutside makes the same check without throwing, for callers that report the offset
 * themselves.
 */
#include "inspection/field_text.h"

#include <algorithm>

std::string OutOfRangeText(std::int64_t offset, std::int32_t imageLength) {
    return "Offset " + std::to_string(offset) + " is outside the image, which holds " +
           std::to_string(imageLength) + (imageLength == 1 ? " byte." : " bytes.");
}

FieldOutOfRange::FieldOutOfRange(std::int64_t offset, std::int32_t imageLength)
    : std::out_of_range(OutOfRangeText(offset, imageLength)) {}

// In an image of 50 bytes the window 32 to 57 gives 50; in one of 10 bytes it gives 32.
std::optional<std::int64_t> FirstOffsetOutside(std::int32_t first, std::int32_t last,
                                               std::int32_t imageLength) {
    if (first > last) return std::nullopt;
    if (first < 0) return first;
    // Offsets are visited in ascending order, so the first one outside is the image's length
    // itself, unless the window starts further out.
    if (last >= imageLength) return std::max(first, imageLength);
    return std::nullopt;
}

void RequireFieldInside(std::int32_t first, std::int32_t last, std::int32_t imageLength) {
    const std::optional<std::int64_t> outside = FirstOffsetOutside(first, last, imageLength);
    if (outside) throw FieldOutOfRange(*outside, imageLength);
}

void AssignFieldText(std::string& text, const std::uint8_t* bytes, std::size_t count) {
    text.assign(reinterpret_cast<const char*>(bytes), count);
    // Both sides are char, so 0xFF matches whether char is signed or not.
    for (char& c : text) c = (c == '\0' || c == '\xFF') ? ' ' : c;
}

std::string FieldText(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    AssignFieldText(text, bytes, count);
    return text;
}

std::string ExtractFieldText(const FirmwareImage& image, std::int32_t first, std::int32_t last) {
    RequireFieldInside(first, last, image.Length());
    // The check above lets a reversed window through; 5 to 3 would give a count of -1, a huge
    // size_t.
    if (first > last) return {};
    return FieldText(image.Data() + first,
                     static_cast<std::size_t>(static_cast<std::int64_t>(last) - first + 1));
}
