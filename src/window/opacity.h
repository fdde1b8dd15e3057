#pragma once

#include <cstdint>
#include <optional>

// What the system said of itself when asked for its version.
struct SystemVersionReport {
    int callResult = 0;  // what the version query returned; only exactly 1 is success
    unsigned long platformId = 0;
    unsigned long majorVersion = 0;
};

// Whole-window translucency needs an NT-family system (platform 2) of version 5 or later;
// anywhere else, or when the query failed, the window stays opaque.
bool SupportsTranslucency(const SystemVersionReport& version);

// The layered-window alpha for an opacity in percent: percent * 255 in 32-bit integers,
// divided by 100 in double precision, rounded to the nearest byte with ties to even
// (95 gives 242, 80 gives 204). Nothing for a percentage outside 0 to 100.
std::optional<std::uint8_t> OpacityAlpha(int percent);
