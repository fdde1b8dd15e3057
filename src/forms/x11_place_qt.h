#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// A window's place as the window manager tells it to the program: by ICCCM a manager that
// moves a window sends it a synthetic ConfigureNotify with its place on the screen, while the
// X server's own ConfigureNotify events give it relative to the manager's frame. Nothing here
// does anything off X.
namespace forms {

// Where a synthetic ConfigureNotify for `window` puts its top-left corner, in device pixels;
// nothing for any other event. `xcbEvent` is an xcb_generic_event_t, as Qt hands it over.
std::optional<QPoint> X11ReportedPlace(const QWidget& window, const void* xcbEvent);

// Tells Qt where the window is, without moving it: the window is sent the synthetic
// ConfigureNotify a window manager sends, with `topLeft` (logical pixels) and the size the X
// server has. Returns the corner sent, in device pixels.
std::optional<QPoint> X11TellPlace(const QWidget& window, QPoint topLeft);

}  // namespace forms
