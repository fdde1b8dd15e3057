#include "forms/x11_window_qt.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/xcb_connection_qt.h"

namespace forms {

namespace {

constexpr std::uint32_t kFromApplication = 1;  // an EWMH request's source indication

// The X server's time of now, read off the PropertyNotify that a change of a property of a
// window of our own brings, on a connection of our own so that Qt's never sees the event.
std::optional<xcb_timestamp_t> ServerTimeNow() {
    const OwnXcbConnection own;
    const xcb_screen_t* screen = own.FirstScreen();
    if (!screen) return std::nullopt;
    xcb_connection_t* connection = own.Get();
    const xcb_window_t probe = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, 0, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection);
    while (const auto event = Owned(xcb_wait_for_event(connection))) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }
    return std::nullopt;
}

}  // namespace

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
        const std::optional<xcb_window_t> root = XcbRootOf(connection, id);
        if (!root) return;
        constexpr std::uint32_t kRemove = 0, kAdd = 1;
        XcbAskWindowManager(connection, *root, id, state,
                            {keep ? kAdd : kRemove, skipTaskbar, skipPager, kFromApplication, 0});
        return;
    }

    // Keeps what is there already: Qt merges its own states into the property when it maps the
    // window, and so does this.
    std::vector<xcb_atom_t> atoms = XcbProperty32(connection, id, state, XCB_ATOM_ATOM, 1024);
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
    for (const xcb_window_t window :
         XcbProperty32(connection, root, clients, XCB_ATOM_WINDOW, 4096)) {
        const std::vector<xcb_window_t> owner =
            XcbProperty32(connection, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        if (owner.size() == 1 && owner.front() == id) return true;
    }
    return false;
}

void ActivateWhenNoTransientIsLeft(QPointer<QWidget> window, int triesLeft) {
    xcb_connection_t* connection = XcbConnection();
    if (!window || !window->isVisible() || !connection) return;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    const std::optional<xcb_window_t> root = id ? XcbRootOf(connection, id) : std::nullopt;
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
    XcbAskWindowManager(connection, *root, id, active, {kFromApplication, *now, 0, 0, 0});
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
    const std::optional<xcb_window_t> root = XcbRootOf(connection, id);
    const xcb_atom_t moveResize = XcbAtom(connection, "_NET_WM_MOVERESIZE");
    if (!root || moveResize == XCB_ATOM_NONE) return;

    constexpr std::uint32_t kCancel = 11;  // _NET_WM_MOVERESIZE_CANCEL
    constexpr std::uint32_t kLeftButton = 1;
    XcbAskWindowManager(connection, *root, id, moveResize,
                        {0, 0, kCancel, kLeftButton, kFromApplication});
}

}  // namespace forms
