#include "forms/x11_window_qt.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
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

// The X server's time of now, read off the PropertyNotify that a change of a property of a
// window of our own brings, on a connection of our own so that Qt's never sees the event.
std::optional<xcb_timestamp_t> ServerTimeNow() {
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(own)) {
        xcb_disconnect(own);
        return std::nullopt;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
    const xcb_window_t probe = xcb_generate_id(own);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(own, 0, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(own, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(own);
    std::optional<xcb_timestamp_t> now;
    while (!now) {
        const auto event = Owned(xcb_wait_for_event(own));
        if (!event) break;
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            now = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }
    xcb_disconnect(own);
    return now;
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

namespace {

// Whether a managed window of another client is still transient for `id`, as a dialog over it.
bool HasTransientWindow(xcb_connection_t* connection, xcb_window_t root, xcb_window_t id) {
    const xcb_atom_t clients = XcbAtom(connection, "_NET_CLIENT_LIST");
    const auto list = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clients, XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    if (!list || list->format != 32) return false;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    for (int i = 0; i < count; ++i) {
        const auto transient = Owned(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, windows[i], XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                             0, 1),
            nullptr));
        if (transient && xcb_get_property_value_length(transient.get()) == 4 &&
            *static_cast<const xcb_window_t*>(xcb_get_property_value(transient.get())) == id)
            return true;
    }
    return false;
}

void ActivateWhenNoTransientIsLeft(QPointer<QWidget> window, int triesLeft) {
    xcb_connection_t* connection = XcbConnection();
    if (!window || !window->isVisible() || !connection) return;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    const std::optional<xcb_window_t> root = id ? RootOf(connection, id) : std::nullopt;
    if (!root) return;
    // A window manager hands the focus of a window to its modal dialog while that is there.
    if (triesLeft > 0 && HasTransientWindow(connection, *root, id)) {
        QTimer::singleShot(20, window, [window, triesLeft] {
            ActivateWhenNoTransientIsLeft(window, triesLeft - 1);
        });
        return;
    }
    const xcb_atom_t active = XcbAtom(connection, "_NET_ACTIVE_WINDOW");
    const std::optional<xcb_timestamp_t> now = ServerTimeNow();
    if (active == XCB_ATOM_NONE || !now) return;
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = active;
    message.data.data32[0] = kFromApplication;
    message.data.data32[1] = *now;
    xcb_send_event(connection, 0, *root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

void X11ActivateAfterAnotherProgram(QWidget& window) {
    // The other program's window goes a moment after it has answered; a second at most.
    ActivateWhenNoTransientIsLeft(&window, 50);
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
