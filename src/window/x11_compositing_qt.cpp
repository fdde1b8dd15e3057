#include "window/x11_compositing_qt.h"

#include <QByteArray>

#include <cstdlib>
#include <string>

#include "forms/xcb_connection_qt.h"

bool X11CompositingManagerRuns() {
    xcb_connection_t* connection = forms::XcbConnection();
    if (!connection) return false;

    // The screen the display's name chose; Qt opened the same one.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    char* host = nullptr;
    int number = 0;
    if (xcb_parse_display(display.constData(), &host, &number, &screen) == 0) screen = 0;
    std::free(host);

    // Never interned: nobody has ever owned it.
    const xcb_atom_t selection =
        forms::XcbExistingAtom(connection, ("_NET_WM_CM_S" + std::to_string(screen)).c_str());
    if (selection == XCB_ATOM_NONE) return false;
    const auto owner = forms::Owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}
