#include "window/window_position.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "settings/coordinate_text.h"
#include "settings/setting_names.h"

namespace {

// Far beyond any desktop, yet small enough that no arithmetic on it can overflow an int.
constexpr double kFarthestCoordinate = 1e8;

bool Usable(double coordinate) {
    return std::isfinite(coordinate) && std::fabs(coordinate) <= kFarthestCoordinate;
}

// How much of `a` lies on `b`, each way. In 64 bits: a monitor or window at the far end of
// the int range must not overflow its right or bottom edge.
struct Overlap {
    std::int64_t width;
    std::int64_t height;
};

Overlap OverlapOf(const forms::TwipsRect& a, const forms::TwipsRect& b) {
    const auto span = [](int startA, int extentA, int startB, int extentB) {
        const std::int64_t from = std::max<std::int64_t>(startA, startB);
        const std::int64_t to =
            std::min(std::int64_t{startA} + extentA, std::int64_t{startB} + extentB);
        return std::max<std::int64_t>(0, to - from);
    };
    return {span(a.left, a.width, b.left, b.width), span(a.top, a.height, b.top, b.height)};
}

}  // namespace

forms::TwipsPoint ChooseWindowPosition(double storedLeft, double storedTop,
                                       forms::TwipsPoint fallback, int width, int height,
                                       const std::vector<forms::TwipsRect>& monitors,
                                       forms::TwipsPoint minimumVisible) {
    if (!Usable(storedLeft) || !Usable(storedTop)) return fallback;
    const forms::TwipsPoint stored{static_cast<int>(std::lround(storedLeft)),
                                   static_cast<int>(std::lround(storedTop))};
    const forms::TwipsRect window{stored.x, stored.y, width, height};
    // A window smaller than the grip itself counts as visible when all of it shows.
    const std::int64_t needWidth = std::max(1, std::min(minimumVisible.x, width));
    const std::int64_t needHeight = std::max(1, std::min(minimumVisible.y, height));
    for (const forms::TwipsRect& monitor : monitors) {
        const Overlap shown = OverlapOf(window, monitor);
        if (shown.width >= needWidth && shown.height >= needHeight) return stored;
    }
    return fallback;
}

void RestoreWindowPosition(forms::Form& form, const forms::Toolkit& toolkit,
                           const SettingsStore& settings, PositionKeys keys) {
    using namespace setting_names;
    if (!toolkit.PlacesWindows()) return;
    const forms::ScreenMetrics screen = toolkit.Screen();
    const forms::TwipsPoint centre{screen.width / 2, screen.height / 2};
    // A missing setting goes through the same parse as a stored one.
    const double left = ParseLenientNumber(
        settings.GetSetting(kApplication, kWindowPositions, keys.left, CoordinateText(centre.x)));
    const double top = ParseLenientNumber(
        settings.GetSetting(kApplication, kWindowPositions, keys.top, CoordinateText(centre.y)));
    const forms::TwipsRect bounds = form.Bounds();
    const forms::TwipsPoint grip{kMinimumVisiblePixels * screen.twipsPerPixelX,
                                 kMinimumVisiblePixels * screen.twipsPerPixelY};
    form.MoveTo(ChooseWindowPosition(left, top, centre, bounds.width, bounds.height,
                                     toolkit.Monitors(), grip));
}

bool ChosenPlace(forms::TwipsPoint now, std::optional<forms::TwipsPoint> placed) {
    return !placed || now != *placed;
}

void SaveWindowPosition(const forms::Form& form, const forms::Toolkit& toolkit,
                        SettingsStore& settings, PositionKeys keys) {
    using namespace setting_names;
    if (!toolkit.PlacesWindows()) return;
    const forms::TwipsRect bounds = form.Bounds();
    if (!ChosenPlace({bounds.left, bounds.top}, form.PlacedAt())) return;
    // Both edges in one write: a program killed meanwhile must not leave half a place.
    settings.SaveSettings(
        kApplication, kWindowPositions,
        {{keys.left, CoordinateText(bounds.left)}, {keys.top, CoordinateText(bounds.top)}});
}
