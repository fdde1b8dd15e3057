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

// How the two displays are scaled, as they answer a program that asks them: a compositor that
// enlarges X11 windows itself (KWin above 100 % unless "apply scaling themselves" is chosen,
// mutter with fractional scaling) gives its XWayland a screen of its logical pixels, fewer
// than its outputs have. Zero where a display was not asked or could not be reached.
struct DisplayScaling {
    int waylandScale = 0;    // the largest of the outputs' scales
    long waylandPixels = 0;  // all outputs' device pixels
    long x11Pixels = 0;      // the X screen's pixels
};

// Whether the compositor draws X11 windows enlarged, at fewer pixels than the screen has:
// blurred or blocky, as a picture scaled up.
bool X11WindowsEnlarged(const DisplayScaling& scaling);

struct DisplayEnvironment {
    // Those of kDisplayVariables that are set, even to nothing (weston sets WESTON_CONFIG_FILE
    // empty when it has no configuration).
    std::map<std::string, std::string> variables;
    // DesktopNames of the installed session file that XDG_SESSION_DESKTOP names (a display
    // manager sets it to the session file's name), where it has any.
    std::string sessionFileDesktopNames;
    // How the displays are scaled; asked only where it decides (NeedsScaling).
    DisplayScaling scaling;
};

// Whether the choice depends on how the displays are scaled: both are set, and the desktop's
// own choice would be XWayland.
bool NeedsScaling(const DisplayEnvironment& environment);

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
// desktop not known here), unless the compositor would enlarge X11 windows, blurring them:
// there a sharp window counts for more than its place. sway and its wlroots kin place an X11
// window themselves whatever it asks, and so does weston: there native Wayland loses nothing
// and gives sharp, translucent windows with every button's drag.
std::optional<std::string> ChoosePlatforms(const DisplayEnvironment& environment);
