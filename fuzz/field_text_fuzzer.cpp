// ExtractFieldText over any image and any window. Input: first offset and last offset as
// little-endian 32-bit values, then the image's bytes (possibly none).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "inspection/field_text.h"

// Checks one ExtractFieldText call against a model built straight from the input bytes. The two
// TakeInt32 calls advance `data` and `size`, so what remains is the image and `data[first + at]`
// is its byte at that offset. `inside` is settled before the call, and a normal return and a
// FieldOutOfRange are each held against it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t first = TakeInt32(data, size);
    const std::int32_t last = TakeInt32(data, size);
    FirmwareImage image;
    if (size > 0) {
        Require(image.Allocate(static_cast<std::int32_t>(size)), "a small image is allocated");
        std::memcpy(image.Data(), data, size);
    }
    const std::int64_t length = image.Length();
    // An empty window counts as inside wherever it lies: 5 to 4 must give empty text even without
    // an image.
    const bool inside = first > last || (first >= 0 && last < length);

    try {
        const std::string text = ExtractFieldText(image, first, last);
        Require(inside, "a window past either end of the image throws");
        const std::int64_t expectedSize = first > last ? 0 : std::int64_t{last} - first + 1;
        Require(static_cast<std::int64_t>(text.size()) == expectedSize,
                "the text has one character per byte of the window");
        for (std::size_t at = 0; at < text.size(); ++at) {
            const std::uint8_t byte = data[static_cast<std::size_t>(first) + at];
            const char expected = (byte == 0x00 || byte == 0xFF) ? ' ' : static_cast<char>(byte);
            Require(text[at] == expected, "0x00 and 0xFF become spaces, other bytes stay");
        }
    } catch (const FieldOutOfRange& outOfRange) {
        Require(!inside, "a window inside the image does not throw");
        // The scan stops at the first offset outside the image and names it.
        const std::int64_t firstOutside = first < 0 ? first : std::max<std::int64_t>(first, length);
        // With 10 bytes, window 4 to 12 must name 10 and window -3 to 2 must name -3; the closing
        // space keeps "Offset 1" from matching "Offset 10".
        const std::string named = "Offset " + std::to_string(firstOutside) + " ";
        Require(std::strncmp(outOfRange.what(), named.c_str(), named.size()) == 0,
                "the failure names the first offset outside the image");
    }
    return 0;
}
