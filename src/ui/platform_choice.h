#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The variables the Linux program reads to choose how it shows its windows, as the session
// gave them: the user's own choice of platform, the two displays, the desktop's names and the
// variables by which a compositor that names no desktop still shows who it is.
inline constexpr std::array<const char*, 8> kDisplayVariables{"QT_QPA_PLATFORM",
                                                              "WAYLAND_DISPLAY",
                                                              "DISPLAY",
                                                              "XDG_CURRENT_DESKTOP",
                                                              "XDG_SESSION_DESKTOP",
                                                              "SWAYSOCK",
                                                              "HYPRLAND_INSTANCE_SIGNATURE",
                                                              "WESTON_CONFIG_FILE"};

struct DisplayEnvironment {
    // Those of kDisplayVariables that are set, even to nothing (weston sets WESTON_CONFIG_FILE
    // empty when it has no configuration).
    std::map<std::string, std::string> variables;
    // DesktopNames of the installed session file that XDG_SESSION_DESKTOP names (a display
    // manager sets it to the session file's name), where it has any.
    std::string sessionFileDesktopNames;
};

// The session file XDG_SESSION_DESKTOP names, as a file name ("sway.desktop"); nothing where
// it names none or is no plain name.
std::optional<std::string> SessionFileName(const DisplayEnvironment& environment);

// The platforms for QT_QPA_PLATFORM, best first: Qt takes the first it can reach, so a display
// that cannot be reached gives way to the other one instead of ending the program. The user's
// own xcb or wayland comes first, with the other behind it; any other choice of theirs stands
// as it is, and so does Qt's default where neither display is set (nothing).
//
// With both displays, XWayland keeps the windows' places, and where a compositing manager
// blends its windows by their alpha the windows are translucent too (GNOME, Plasma, and any
// desktop not known here). sway and its wlroots kin place an X11 window themselves whatever it
// asks, and so does weston, whose window manager moreover leaves a tool window unshown: there
// native Wayland loses nothing and gives sharp, translucent windows with every button's drag.
std::optional<std::string> ChoosePlatforms(const DisplayEnvironment& environment);
