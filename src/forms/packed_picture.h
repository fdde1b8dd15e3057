#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace forms {

// Decodes the bits of an 8-bit run-length compressed bitmap (BI_RLE8, as a .bmp holds it) into
// `rows`: `height` rows of `stride` bytes, the bottom row first, as a bottom-up bitmap lays them
// out. Pixels the runs skip (a delta, an early end of line) and anything past the picture's
// edges are left as they are. False when the bits end before their end-of-bitmap mark.
bool DecodeRunLength8(std::span<const std::uint8_t> packed, int width, int height,
                      std::uint8_t* rows, std::size_t stride);

}  // namespace forms
