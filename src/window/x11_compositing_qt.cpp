/*
 * Finds out whether some client owns the selection a compositing manager claims, over the xcb
 * connection Qt already holds. The screen number completes the selection's name, the name gives an
 * atom and the atom an owner. Without a connection, atom or reply the answer is false.
 */
#include "window/x11_compositing_qt.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

bool X11CompositingManagerRuns() {
    // Null before the application object exists, and on a Qt platform other than X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;

    // The screen the display's name chose; Qt opened the same one.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    char* host = nullptr;
    int number = 0;
    // A result of 0 means the name did not parse. ":0.1" gives screen 1, hence _NET_WM_CM_S1.
    if (xcb_parse_display(display.constData(), &host, &number, &screen) == 0) screen = 0;
    std::free(host);

    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    using AtomReply = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>;
    // The 1 asks only for an existing atom, so the query creates none.
    const AtomReply atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    // Never interned: nobody has ever owned it.
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    using OwnerReply = std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)>;
    const OwnerReply owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
