#include "forms/x11_window_qt.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "forms/screen_units.h"
#include "forms/xcb_connection_qt.h"

namespace forms {

namespace {

std::optional<xcb_window_t> RootOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return std::nullopt;
    return geometry->root;
}

}  // namespace

std::optional<QPoint> X11ScreenPosition(const QWidget& window) {
    xcb_connection_t* connection = XcbConnection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return std::nullopt;

    const std::optional<xcb_window_t> root = RootOf(connection, id);
    if (!root) return std::nullopt;
    // The window's own origin in the root's coordinates, through however many frames a window
    // manager has put around it.
    const auto origin = Owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, *root, 0, 0), nullptr));
    if (!origin) return std::nullopt;
    // The X server counts device pixels; Qt places widgets in logical ones, scaled from the
    // corner of the window's screen.
    const double ratio = window.devicePixelRatioF();
    const QPoint corner = window.screen() ? window.screen()->geometry().topLeft() : QPoint();
    return QPoint(DeviceToLogical(origin->dst_x, ratio, corner.x()),
                  DeviceToLogical(origin->dst_y, ratio, corner.y()));
}

void X11KeepOffTaskbarAndPager(QWidget& window, bool keep) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = XcbAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = XcbAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = XcbAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE)
        return;

    if (window.isVisible()) {
        // The window manager owns the state of a mapped window: it is asked, as a program.
        const std::optional<xcb_window_t> root = RootOf(connection, id);
        if (!root) return;
        constexpr std::uint32_t kRemove = 0, kAdd = 1, kFromApplication = 1;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = keep ? kAdd : kRemove;
        message.data.data32[1] = skipTaskbar;
        message.data.data32[2] = skipPager;
        message.data.data32[3] = kFromApplication;
        xcb_send_event(connection, 0, *root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        return;
    }

    // Keeps what is there already: Qt merges its own states into the property when it maps the
    // window, and so does this.
    std::vector<xcb_atom_t> atoms;
    const auto current = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(values, values + xcb_get_property_value_length(current.get()) / 4);
    }
    const auto listed = [&](xcb_atom_t atom) {
        return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
    };
    // A window shown for the first time without the marks needs nothing written.
    if (!keep && !listed(skipTaskbar) && !listed(skipPager)) return;
    std::erase_if(atoms, [&](xcb_atom_t atom) { return atom == skipTaskbar || atom == skipPager; });
    if (keep) atoms.insert(atoms.end(), {skipTaskbar, skipPager});
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
}

void X11CancelWindowManagerMove(QWidget& window) {
    xcb_connection_t* connection = XcbConnection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return;
    const std::optional<xcb_window_t> root = RootOf(connection, id);
    const xcb_atom_t moveResize = XcbAtom(connection, "_NET_WM_MOVERESIZE");
    if (!root || moveResize == XCB_ATOM_NONE) return;

    constexpr std::uint32_t kCancel = 11;  // _NET_WM_MOVERESIZE_CANCEL
    constexpr std::uint32_t kLeftButton = 1;
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = moveResize;
    message.data.data32[2] = kCancel;
    message.data.data32[3] = kLeftButton;
    message.data.data32[4] = kFromApplication;
    xcb_send_event(connection, 0, *root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace forms
