#pragma once

#include <optional>
#include <string>

// What the Linux program reads to choose how it shows its windows; a variable that is not set
// is empty.
struct DisplayEnvironment {
    std::string qtPlatform;      // QT_QPA_PLATFORM, the user's own choice
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string display;         // DISPLAY
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP, names separated by colons
};

// The platforms for QT_QPA_PLATFORM, best first: Qt takes the first it can reach, so a display
// that cannot be reached gives way to the other one instead of ending the program. The user's
// own xcb or wayland comes first, with the other behind it; any other choice of theirs stands
// as it is, and so does Qt's default where neither display is set (nothing).
//
// With both displays, XWayland keeps the windows' places, and where a compositing manager
// blends its windows by their alpha the windows are translucent too (GNOME, Plasma, and any
// desktop not known here); a wlroots compositor places an X11 window itself, so native
// Wayland loses nothing there and gives sharp, translucent windows with every button's drag.
std::optional<std::string> ChoosePlatforms(const DisplayEnvironment& environment);
