#include "ui/platform_choice.h"

#include "common/desktop_names.h"

namespace {

constexpr std::string_view kX11 = "xcb;wayland";
constexpr std::string_view kWayland = "wayland;xcb";

// Desktops whose compositor places an X11 window itself wherever the window asks to be, so
// that through XWayland the places are lost anyway: sway and its wlroots kin, and weston.
constexpr std::array<std::string_view, 7> kNativeWaylandDesktops{
    "sway", "hyprland", "river", "wayfire", "labwc", "wlroots", "weston"};

// Variables that only such a compositor sets for its clients, whatever the desktop's names.
constexpr std::array<std::string_view, 3> kNativeWaylandCompositorVariables{
    "SWAYSOCK", "HYPRLAND_INSTANCE_SIGNATURE", "WESTON_CONFIG_FILE"};

std::string_view Variable(const DisplayEnvironment& environment, const std::string& name) {
    const auto found = environment.variables.find(name);
    return found == environment.variables.end() ? std::string_view() : found->second;
}

bool NamesNativeWaylandDesktop(std::string_view names) {
    for (const std::string_view native : kNativeWaylandDesktops)
        if (NamesDesktop(names, native)) return true;
    return false;
}

// The desktop's names as the session says them: XDG_CURRENT_DESKTOP, or where a session
// leaves it out (sway 1.7 does), its session file's DesktopNames, or the session's own name.
bool NativeWaylandSession(const DisplayEnvironment& environment) {
    for (const std::string_view name : kNativeWaylandCompositorVariables)
        if (environment.variables.count(std::string(name))) return true;
    const std::string_view current = Variable(environment, "XDG_CURRENT_DESKTOP");
    if (!current.empty()) return NamesNativeWaylandDesktop(current);
    if (!environment.sessionFileDesktopNames.empty())
        return NamesNativeWaylandDesktop(environment.sessionFileDesktopNames);
    return NamesNativeWaylandDesktop(Variable(environment, "XDG_SESSION_DESKTOP"));
}

}  // namespace

bool X11WindowsEnlarged(const DisplayScaling& scaling) {
    return scaling.waylandScale > 1 && scaling.x11Pixels > 0 &&
           scaling.x11Pixels < scaling.waylandPixels;
}

bool NeedsScaling(const DisplayEnvironment& environment) {
    return Variable(environment, "QT_QPA_PLATFORM").empty() &&
           !Variable(environment, "WAYLAND_DISPLAY").empty() &&
           !Variable(environment, "DISPLAY").empty() && !NativeWaylandSession(environment);
}

std::optional<std::string> SessionFileName(const DisplayEnvironment& environment) {
    const std::string_view session = Variable(environment, "XDG_SESSION_DESKTOP");
    if (session.empty() || session.find('/') != std::string_view::npos || session.starts_with('.'))
        return std::nullopt;
    return std::string(session) + ".desktop";
}

std::optional<std::string> ChoosePlatforms(const DisplayEnvironment& environment) {
    const std::string_view chosen = Variable(environment, "QT_QPA_PLATFORM");
    if (!chosen.empty()) {
        if (chosen == "xcb") return std::string(kX11);
        if (chosen == "wayland") return std::string(kWayland);
        return std::nullopt;
    }
    const bool wayland = !Variable(environment, "WAYLAND_DISPLAY").empty();
    const bool x11 = !Variable(environment, "DISPLAY").empty();
    if (wayland && x11)
        return std::string(
            NativeWaylandSession(environment) || X11WindowsEnlarged(environment.scaling) ? kWayland
                                                                                         : kX11);
    if (wayland) return std::string(kWayland);
    if (x11) return std::string(kX11);
    return std::nullopt;
}
