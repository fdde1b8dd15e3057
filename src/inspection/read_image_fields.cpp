#include "inspection/read_image_fields.h"

#include <algorithm>
#include <array>

#include "inspection/field_text.h"

namespace {

// Taken from the table at compile time, so the buffer fits every row: 0xC003A - 0xC0020 + 1 = 27.
constexpr std::size_t kLongestWindow = [] {
    std::int32_t longest = 0;
    for (const FirmwareField& field : FirmwareFieldTable)
        longest = std::max(longest, field.last - field.first + 1);
    return static_cast<std::size_t>(longest);
}();

}  // namespace

ImageFields ReadImageFields(const std::string& path) { return ReadImageFields(ImageFile(path)); }

ImageFields ReadImageFields(const ImageFile& file) {
    ImageFields fields;
    ReadImageFields(file, fields);
    return fields;
}

void ReadImageFields(const ImageFile& file, ImageFields& fields) {
    fields.length = 0;
    fields.filled = 0;
    fields.failure.clear();
    for (const FirmwareField& field : FirmwareFieldTable) (fields.info.*field.text).clear();
    if (!file.IsOpen()) {
        fields.failure = file.Failure();
        return;
    }
    fields.length = file.Length();
    std::array<std::uint8_t, kLongestWindow> window;
    for (const FirmwareField& field : FirmwareFieldTable) {
        // The same rule as the whole-file inspection: the first window that runs past the
        // end stops it, with that window's out-of-range description.
        if (const auto outside = FirstOffsetOutside(field.first, field.last, file.Length())) {
            fields.failure = OutOfRangeText(*outside, file.Length());
            return;
        }
        const std::int32_t count = field.last - field.first + 1;
        if (!file.ReadAt(field.first, window.data(), count, fields.failure)) return;
        AssignFieldText(fields.info.*field.text, window.data(), static_cast<std::size_t>(count));
        ++fields.filled;
    }
}
