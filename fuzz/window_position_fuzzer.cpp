// Where a window reopens, from any two stored texts and any screen. Input: the stored left
// and top texts, each ended by a zero byte, then little-endian 32-bit values: the fallback
// point, the window's width and height, then four per monitor (left, top, width, height).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "settings/coordinate_text.h"
#include "window/window_position.h"

namespace {

std::string TakeText(const std::uint8_t*& data, std::size_t& size) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t length = end ? static_cast<std::size_t>(end - data) : size;
    std::string text(reinterpret_cast<const char*>(data), length);
    const std::size_t taken = end ? length + 1 : length;
    data += taken;
    size -= taken;
    return text;
}

// 48 x 48 pixels at 15 twips per pixel: what must show of a window for it to be kept.
constexpr forms::TwipsPoint kGrip{720, 720};

// In 64 bits: no rectangle of int coordinates can overflow here. Whether at least the grip
// (or all of a window smaller than it) lies on `monitor`.
bool ShowsEnough(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                 const forms::TwipsRect& monitor) {
    const auto shown = [](std::int64_t start, std::int64_t extent, std::int64_t from,
                          std::int64_t length) {
        return std::min(start + extent, from + length) - std::max(start, from);
    };
    const std::int64_t needX = std::max<std::int64_t>(1, std::min<std::int64_t>(kGrip.x, width));
    const std::int64_t needY = std::max<std::int64_t>(1, std::min<std::int64_t>(kGrip.y, height));
    return shown(left, width, monitor.left, monitor.width) >= needX &&
           shown(top, height, monitor.top, monitor.height) >= needY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const double left = ParseLenientNumber(TakeText(data, size));
    const double top = ParseLenientNumber(TakeText(data, size));
    const forms::TwipsPoint fallback{TakeInt32(data, size), TakeInt32(data, size)};
    const int width = TakeInt32(data, size);
    const int height = TakeInt32(data, size);
    std::vector<forms::TwipsRect> monitors;
    while (size >= 16)
        monitors.push_back({TakeInt32(data, size), TakeInt32(data, size), TakeInt32(data, size),
                            TakeInt32(data, size)});

    const forms::TwipsPoint chosen =
        ChooseWindowPosition(left, top, fallback, width, height, monitors, kGrip);

    bool shows = false;
    const bool nearby = std::fabs(left) <= 1e6 && std::fabs(top) <= 1e6;
    if (nearby)
        for (const forms::TwipsRect& monitor : monitors)
            shows =
                shows || ShowsEnough(std::lround(left), std::lround(top), width, height, monitor);
    if (chosen == fallback) {
        // Also when the stored point happens to be the fallback.
        Require(!shows || (std::lround(left) == fallback.x && std::lround(top) == fallback.y),
                "a window that would show enough on a monitor keeps its stored place");
        return 0;
    }
    // Anything but the fallback is the stored point, rounded, on some monitor.
    Require(std::isfinite(left) && std::isfinite(top) && std::fabs(left) < 2147483647.0 &&
                std::fabs(top) < 2147483647.0,
            "only a finite stored point within int range is used");
    Require(chosen.x == std::lround(left) && chosen.y == std::lround(top),
            "the stored point is used rounded to whole twips");
    bool onSomeMonitor = false;
    for (const forms::TwipsRect& monitor : monitors)
        onSomeMonitor = onSomeMonitor || ShowsEnough(chosen.x, chosen.y, width, height, monitor);
    Require(onSomeMonitor, "a stored point is used only where enough of the window would show");
    return 0;
}
