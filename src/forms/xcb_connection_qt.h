#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The program's own X connection, as Qt's X11 platform holds it, and the small helpers every
// request to it needs. Nothing off X (Wayland, the offscreen platform).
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

// The atom of `name`, made when it does not exist yet; XCB_ATOM_NONE when the server fails.
xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name);

}  // namespace forms
