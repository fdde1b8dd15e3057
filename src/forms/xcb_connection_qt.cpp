#include "forms/xcb_connection_qt.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <cstdint>
#include <cstring>

namespace forms {

xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool XcbConnectionLost() {
    xcb_connection_t* connection = XcbConnection();
    return connection && xcb_connection_has_error(connection);
}

xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name) {
    const auto reply = Owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace forms
