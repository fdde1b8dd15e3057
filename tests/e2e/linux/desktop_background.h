#pragma once

#include <xcb/xcb.h>

#include <cstdint>

// A plain desktop under every window, as a desktop program draws one: an X11 window of the
// desktop type over the whole screen of the display in $DISPLAY, which the compositor keeps
// below all others. Its colour shows through translucent windows.
class DesktopBackground {
public:
    DesktopBackground();
    DesktopBackground(const DesktopBackground&) = delete;
    DesktopBackground& operator=(const DesktopBackground&) = delete;
    ~DesktopBackground();

    bool Shown() const { return window_ != 0; }
    // Paints it in `rgb` (0xRRGGBB).
    void SetColour(std::uint32_t rgb);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};
