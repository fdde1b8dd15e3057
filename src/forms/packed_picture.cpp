#include "forms/packed_picture.h"

namespace forms {

bool DecodeRunLength8(std::span<const std::uint8_t> packed, int width, int height,
                      std::uint8_t* rows, std::size_t stride) {
    int x = 0;
    int y = 0;
    const auto put = [&](std::uint8_t index) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            rows[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = index;
        ++x;
    };
    std::size_t at = 0;
    while (at + 2 <= packed.size()) {
        const std::uint8_t count = packed[at];
        const std::uint8_t value = packed[at + 1];
        at += 2;
        if (count > 0) {  // a run of one index
            for (int n = 0; n < count; ++n) put(value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return true;
            case 2:  // delta: skip right and up
                if (at + 2 > packed.size()) return false;
                x += packed[at];
                y += packed[at + 1];
                at += 2;
                break;
            default:  // `value` indices as they stand, padded to an even count
                if (at + value > packed.size()) return false;
                for (int n = 0; n < value; ++n) put(packed[at + static_cast<std::size_t>(n)]);
                at += value + (value & 1u);
                break;
        }
    }
    return false;
}

}  // namespace forms
