#include "window/window_position.h"

#include <cmath>
#include <cstdint>

#include "settings/coordinate_text.h"
#include "settings/setting_names.h"

namespace {

// Far beyond any desktop, yet small enough that no arithmetic on it can overflow an int.
constexpr double kFarthestCoordinate = 1e8;

bool Usable(double coordinate) {
    return std::isfinite(coordinate) && std::fabs(coordinate) <= kFarthestCoordinate;
}

// In 64 bits: a monitor or window at the far end of the int range must not overflow its
// right or bottom edge.
bool Overlaps(const forms::TwipsRect& a, const forms::TwipsRect& b) {
    const auto end = [](int start, int extent) { return std::int64_t{start} + extent; };
    return a.left < end(b.left, b.width) && b.left < end(a.left, a.width) &&
           a.top < end(b.top, b.height) && b.top < end(a.top, a.height);
}

}  // namespace

forms::TwipsPoint ChooseWindowPosition(double storedLeft, double storedTop,
                                       forms::TwipsPoint fallback, int width, int height,
                                       const std::vector<forms::TwipsRect>& monitors) {
    if (!Usable(storedLeft) || !Usable(storedTop)) return fallback;
    const forms::TwipsPoint stored{static_cast<int>(std::lround(storedLeft)),
                                   static_cast<int>(std::lround(storedTop))};
    const forms::TwipsRect window{stored.x, stored.y, width, height};
    for (const forms::TwipsRect& monitor : monitors)
        if (Overlaps(window, monitor)) return stored;
    return fallback;
}

void RestoreWindowPosition(forms::Form& form, const forms::Toolkit& toolkit,
                           const SettingsStore& settings, PositionKeys keys) {
    using namespace setting_names;
    if (!toolkit.PlacesWindows()) return;
    const forms::ScreenMetrics screen = toolkit.Screen();
    const forms::TwipsPoint centre{screen.width / 2, screen.height / 2};
    // A missing setting goes through the same parse as a stored one.
    const double left = ParseLenientNumber(settings.GetSetting(
        kApplicationTitle, kWindowPositions, keys.left, CoordinateText(centre.x)));
    const double top = ParseLenientNumber(settings.GetSetting(kApplicationTitle, kWindowPositions,
                                                              keys.top, CoordinateText(centre.y)));
    const forms::TwipsRect bounds = form.Bounds();
    form.MoveTo(
        ChooseWindowPosition(left, top, centre, bounds.width, bounds.height, toolkit.Monitors()));
}

void SaveWindowPosition(const forms::Form& form, const forms::Toolkit& toolkit,
                        SettingsStore& settings, PositionKeys keys) {
    using namespace setting_names;
    if (!toolkit.PlacesWindows()) return;
    const forms::TwipsRect bounds = form.Bounds();
    settings.SaveSetting(kApplicationTitle, kWindowPositions, keys.left,
                         CoordinateText(bounds.left));
    settings.SaveSetting(kApplicationTitle, kWindowPositions, keys.top, CoordinateText(bounds.top));
}
