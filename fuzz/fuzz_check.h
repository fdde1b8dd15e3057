#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A property every input must keep. A broken one aborts, which libFuzzer reports as a crash
// and keeps the input; unlike assert() it holds in every build type.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", property);
    std::abort();
}

// Reads a little-endian 32-bit value from the front of the input, advancing past it;
// 0 when fewer than four bytes are left.
inline std::int32_t TakeInt32(const std::uint8_t*& data, std::size_t& size) {
    if (size < 4) return 0;
    std::uint32_t value = 0;
    for (int at = 3; at >= 0; --at) value = (value << 8) | data[at];
    data += 4;
    size -= 4;
    std::int32_t signedValue;
    std::memcpy(&signedValue, &value, sizeof value);
    return signedValue;
}
