#include "forms/wayland_window_qt.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QWidget>

namespace forms {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void PaintTranslucent(QWidget& window, double opacity) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    // The effect takes in the labels too, as a window's own opacity does on X11. The window
    // owns it.
    auto* effect = new QGraphicsOpacityEffect(&window);
    effect->setOpacity(opacity);
    window.setGraphicsEffect(effect);
}

}  // namespace forms
