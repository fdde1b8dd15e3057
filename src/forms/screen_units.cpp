/*
 * Converts lengths and positions between twips, points and pixels, bringing double results back to
 * int through one rounding function.
 */
#include "forms/screen_units.h"

#include <cmath>

namespace forms {

int RoundToWhole(double value) { return static_cast<int>(std::lround(value)); }

int TwipsPerPixel(double dotsPerInch) {
    const int dpi = std::isfinite(dotsPerInch) ? RoundToWhole(dotsPerInch) : 0;
    // A dpi above 1440 would give 0, which TwipsToPixels cannot divide by.
    return dpi > 0 && dpi <= kTwipsPerInch ? kTwipsPerInch / dpi : kPictureTwipsPerPixel;
}

int TwipsToPixels(int twips, int twipsPerPixel) {
    return RoundToWhole(static_cast<double>(twips) / twipsPerPixel);
}

int PixelsToTwips(int pixels, int twipsPerPixel) { return pixels * twipsPerPixel; }

int PointsToPixels(double points, int dotsPerInch) {
    return RoundToWhole(points * dotsPerInch / kPointsPerInch);
}

int LogicalToDevice(int logical, double ratio, int origin) {
    // Negated so that a NaN ratio also returns the input unchanged.
    if (!(ratio > 0)) return logical;
    // Only the distance from the origin scales: 2020 at ratio 1.5, origin 1920, gives 1920 + 150 =
    // 2070.
    return origin + RoundToWhole(static_cast<double>(logical - origin) * ratio);
}

int DeviceToLogical(int device, double ratio, int origin) {
    if (!(ratio > 0)) return device;
    return origin + RoundToWhole(static_cast<double>(device - origin) / ratio);
}

}  // namespace forms
