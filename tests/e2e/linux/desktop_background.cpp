/*
 * Draws the desktop over one X connection, which the constructor opens and the destructor closes.
 * window_ stays 0 when connecting fails, and SetColour then sends nothing.
 */
#include "desktop_background.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Waits for the server's reply; the 0 has an unknown name created, so XCB_ATOM_NONE means the
// request failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

DesktopBackground::DesktopBackground() {
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a non-null object even on failure, which the destructor still has to
    // release.
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    // On a 24-bit visual: no alpha of its own to blend.
    const std::uint32_t values[] = {0x000000};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const xcb_atom_t type = Atom(connection_, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(connection_, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // Set before mapping, because a window manager reads the type when the window is mapped.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1,
                        &desktop);
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    window_ = window;
}

DesktopBackground::~DesktopBackground() {
    if (connection_) xcb_disconnect(connection_);
}

void DesktopBackground::SetColour(std::uint32_t rgb) {
    if (!window_) return;
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXEL, &rgb);
    // A new back pixel alone repaints nothing; zero width and height clear to the window's far
    // edges.
    xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    xcb_flush(connection_);
}
