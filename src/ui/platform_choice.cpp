/*
 * Turns four environment strings into a semicolon-separated platform list, or into nothing when
 * the variable should stay as it is. A non-empty qtPlatform decides alone; without it the two
 * displays count, and the desktop names matter only when both displays are set.
 */
#include "ui/platform_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view kX11 = "xcb;wayland";
constexpr std::string_view kWayland = "wayland;xcb";

// Desktops whose compositor places an X11 window itself wherever the window asks to be (sway
// centres it), so that through XWayland the places are lost anyway: sway and its wlroots kin.
constexpr std::array<std::string_view, 5> kNativeWaylandDesktops{"sway", "hyprland", "river",
                                                                 "wayfire", "labwc"};

// Compares whole names without regard to case; the casts are needed because std::tolower is
// undefined for a negative char.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool NativeWaylandDesktop(std::string_view desktops) {
    while (!desktops.empty()) {
        const std::size_t colon = desktops.find(':');
        // With no colon left, substr takes the rest: "ubuntu:sway" gives "ubuntu", then "sway",
        // which matches.
        const std::string_view name = desktops.substr(0, colon);
        for (const std::string_view native : kNativeWaylandDesktops)
            if (SameName(name, native)) return true;
        if (colon == std::string_view::npos) break;
        desktops.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

std::optional<std::string> ChoosePlatforms(const DisplayEnvironment& environment) {
    if (!environment.qtPlatform.empty()) {
        // Only these exact values gain a fallback; "XCB" or "wayland;xcb" gives nothing, so the
        // user's value stands.
        if (environment.qtPlatform == "xcb") return std::string(kX11);
        if (environment.qtPlatform == "wayland") return std::string(kWayland);
        return std::nullopt;
    }
    const bool wayland = !environment.waylandDisplay.empty();
    const bool x11 = !environment.display.empty();
    if (wayland && x11)
        return std::string(NativeWaylandDesktop(environment.currentDesktop) ? kWayland : kX11);
    if (wayland) return std::string(kWayland);
    if (x11) return std::string(kX11);
    return std::nullopt;
}
