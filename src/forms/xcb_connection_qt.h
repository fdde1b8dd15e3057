#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// The program's own X connection, as Qt's X11 platform holds it, and the small helpers every
// request to it needs: the only place that writes them, for every layer that speaks to the X
// server (the forms' window place and window manager requests, window/'s compositing check,
// ui/'s scaling probe). Nothing off X (Wayland, the offscreen platform).
namespace forms {

// xcb hands out replies the caller frees with free().
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Qt's connection to the X server; nothing when the program does not run on X.
xcb_connection_t* XcbConnection();

// Whether the program ran on X and its connection is gone (the X server ended, as at a
// logout): every request fails from then on.
bool XcbConnectionLost();

// A connection of the program's own to the display DISPLAY names, apart from Qt's: before Qt
// connects, or where Qt must never see the events it brings. Closed with the object.
class OwnXcbConnection {
public:
    OwnXcbConnection();
    OwnXcbConnection(const OwnXcbConnection&) = delete;
    OwnXcbConnection& operator=(const OwnXcbConnection&) = delete;
    ~OwnXcbConnection();

    // Nothing when no X server could be reached.
    xcb_connection_t* Get() const { return failed_ ? nullptr : connection_; }
    // The display's first screen, as the server set it up.
    const xcb_screen_t* FirstScreen() const;

private:
    xcb_connection_t* connection_;
    bool failed_;
};

// The atom of `name`, made when it does not exist yet; XCB_ATOM_NONE when the server fails.
xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name);
// The atom of `name` if anybody ever made it; XCB_ATOM_NONE otherwise.
xcb_atom_t XcbExistingAtom(xcb_connection_t* connection, const char* name);

// The root window of the screen `window` is on; nothing when the window is gone.
std::optional<xcb_window_t> XcbRootOf(xcb_connection_t* connection, xcb_window_t window);

// Where the X server has `window`'s own origin, in its root window's coordinates (device
// pixels), through however many frames a window manager has put around it.
struct XcbOrigin {
    xcb_window_t root;
    int x, y;
};
std::optional<XcbOrigin> XcbOriginOnRoot(xcb_connection_t* connection, xcb_window_t window);

// The values of `window`'s `property` of `type` with 32-bit items (atoms, windows, numbers),
// up to `most` of them; none where it is missing or of another type or format.
std::vector<std::uint32_t> XcbProperty32(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type, std::uint32_t most);

// An EWMH request to the window manager about `window` (`type`, with `data` as its five
// 32-bit values): a client message to the root window, with the substructure masks that
// let the window manager hear it.
void XcbAskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                         xcb_atom_t type, const std::uint32_t (&data)[5]);

}  // namespace forms
