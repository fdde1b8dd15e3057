/*
 * Reads and sends the synthetic ConfigureNotify events that carry a window's place on the screen.
 * X11TellPlace sends one to the program's own window, so it comes back through the event stream,
 * where X11ReportedPlace reads the same device-pixel corner from it; a caller can compare the two
 * to recognise its own event.
 */
#include "forms/x11_place_qt.h"

#include <QScreen>
#include <QWidget>

#include <cstdint>

#include "forms/screen_units.h"
#include "forms/xcb_connection_qt.h"

namespace forms {

namespace {

// The X protocol sets this top bit in the type of an event that came from a client's SendEvent. A
// synthetic ConfigureNotify (22) thus arrives as 150, and 150 & ~0x80 is 22 again.
constexpr std::uint8_t kSentEvent = 0x80;

}  // namespace

std::optional<QPoint> X11ReportedPlace(const QWidget& window, const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!event || (event->response_type & ~kSentEvent) != XCB_CONFIGURE_NOTIFY ||
        !(event->response_type & kSentEvent))
        return std::nullopt;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(xcbEvent);
    if (configure->window != static_cast<xcb_window_t>(window.internalWinId())) return std::nullopt;
    return QPoint(configure->x, configure->y);
}

std::optional<QPoint> X11TellPlace(const QWidget& window, QPoint topLeft) {
    xcb_connection_t* connection = XcbConnection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return std::nullopt;
    // The server's current size goes into the event unchanged, so that telling the place does not
    // also announce a resize.
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) return std::nullopt;

    const double ratio = window.devicePixelRatioF();
    const QPoint corner = window.screen() ? window.screen()->geometry().topLeft() : QPoint();
    const QPoint device(LogicalToDevice(topLeft.x(), ratio, corner.x()),
                        LogicalToDevice(topLeft.y(), ratio, corner.y()));
    xcb_configure_notify_event_t event{};
    // The sent bit is left out here because the X server adds it on delivery.
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id;
    event.window = id;
    event.x = static_cast<std::int16_t>(device.x());
    event.y = static_cast<std::int16_t>(device.y());
    event.width = geometry->width;
    event.height = geometry->height;
    event.border_width = geometry->border_width;
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    return device;
}

}  // namespace forms
