/*
 * Tells a Wayland session by the name of Qt's platform plugin, matched by prefix so that variants
 * such as "wayland-egl" count too.
 */
#include "forms/wayland_window_qt.h"

#include <QGuiApplication>

namespace forms {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace forms
