#pragma once

#include <filesystem>
#include <string>

class DesktopBackground;

// What the suite runs beside, as in_mutter.sh started it: a nested mutter on an Xvfb screen,
// with its XWayland, at one monitor scale.
struct MutterSession {
    std::string hostDisplay;     // the Xvfb: pointer input and pictures, in device pixels
    std::string waylandDisplay;  // mutter's socket, by its path
    std::string display;         // mutter's XWayland
    std::string xauthority;      // the key to it
    int scale = 1;               // device pixels per logical pixel
};

const MutterSession& Session();
DesktopBackground& Background();
std::filesystem::path VelmoraExecutable();
std::filesystem::path ScreenshotFolder();
