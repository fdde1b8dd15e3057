/*
 * Wraps the XCB calls for atoms, window places, properties and messages to the window manager.
 * Each query waits for its reply, a round trip to the X server, and turns a failure into an empty
 * result or XCB_ATOM_NONE. XcbConnection lends out Qt's connection, which must not be closed here,
 * while OwnXcbConnection opens and closes a separate one.
 */
#include "forms/xcb_connection_qt.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <cstring>

namespace forms {

namespace {

// With `onlyIfExists` a name not yet interned gives XCB_ATOM_NONE instead of a new atom. A failed
// request gives the same value.
xcb_atom_t Intern(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    const auto reply = Owned(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                              static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

xcb_connection_t* XcbConnection() {
    // Qt has this interface only on its X11 platform, so elsewhere the result is null.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool XcbConnectionLost() {
    xcb_connection_t* connection = XcbConnection();
    // Having no X connection at all does not count as a lost one.
    return connection && xcb_connection_has_error(connection);
}

OwnXcbConnection::OwnXcbConnection()
    : connection_(xcb_connect(nullptr, nullptr)),
      failed_(xcb_connection_has_error(connection_) != 0) {}

// xcb_connect always hands back a connection, which a failed one needs freed too.
OwnXcbConnection::~OwnXcbConnection() { xcb_disconnect(connection_); }

const xcb_screen_t* OwnXcbConnection::FirstScreen() const {
    // A failed connection has no setup data to walk.
    if (failed_) return nullptr;
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
}

xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name) {
    return Intern(connection, name, false);
}

xcb_atom_t XcbExistingAtom(xcb_connection_t* connection, const char* name) {
    return Intern(connection, name, true);
}

std::optional<xcb_window_t> XcbRootOf(xcb_connection_t* connection, xcb_window_t window) {
    // The geometry reply is asked for only because it also names the window's root.
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return std::nullopt;
    return geometry->root;
}

std::optional<XcbOrigin> XcbOriginOnRoot(xcb_connection_t* connection, xcb_window_t window) {
    const std::optional<xcb_window_t> root = XcbRootOf(connection, window);
    if (!root) return std::nullopt;
    // Translating the window's own 0,0 takes in every parent between: at 4,24 inside a frame at
    // 100,100 it gives 104,124.
    const auto origin = Owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, *root, 0, 0), nullptr));
    if (!origin) return std::nullopt;
    return XcbOrigin{*root, origin->dst_x, origin->dst_y};
}

std::vector<std::uint32_t> XcbProperty32(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type, std::uint32_t most) {
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr));
    // A property that is absent or of another type gives an empty list.
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so 12 bytes are 3 values, copied before the reply is freed.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void XcbAskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                         xcb_atom_t type, const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data32, data, sizeof data);
    // The message goes to the root, where the window manager listens with these masks;
    // `message.window` names the window meant.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace forms
