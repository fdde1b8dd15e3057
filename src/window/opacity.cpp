/*
 * Holds the arithmetic and version test of window opacity, free of system calls.
 */
#include "window/opacity.h"

#include <cmath>

bool SupportsTranslucency(const SystemVersionReport& version) {
    constexpr unsigned long kWin32Nt = 2;
    return version.callResult == 1 && version.platformId == kWin32Nt && version.majorVersion >= 5;
}

std::optional<std::uint8_t> OpacityAlpha(int percent) {
    if (percent < 0 || percent > 100) return std::nullopt;
    const double exact = static_cast<double>(percent * 255) / 100.0;
    double whole = std::floor(exact);
    const double fraction = exact - whole;
    // 50 percent is 127.5, and the odd 127 rises to 128; 30 percent is 76.5, and the even 76
    // stays.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<std::uint8_t>(whole);
}
