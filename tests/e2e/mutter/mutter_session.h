#pragma once

#include <filesystem>
#include <string>

#include "suite_main.h"

class DesktopBackground;

// What the suite runs in, as in_mutter.sh or in_kwin.sh started it: a nested mutter or KWin on
// an Xvfb screen, with its XWayland, at one monitor scale.
struct MutterSession {
    std::string hostDisplay;     // the Xvfb: pointer input and pictures, in device pixels
    std::string waylandDisplay;  // mutter's socket, by its path
    std::string display;         // mutter's XWayland
    std::string xauthority;      // the key to it
    int scale = 1;               // device pixels per logical pixel
    std::string desktop;         // XDG_CURRENT_DESKTOP, as the session sets it
};

const MutterSession& Session();
DesktopBackground& Background();
