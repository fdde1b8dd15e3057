#include "window/translucency_qt.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include "forms/wayland_window_qt.h"
#include "window/x11_compositing_qt.h"

void MakeTranslucent(QWidget& window, double opacity) {
    if (!forms::OnWayland() && !X11CompositingManagerRuns()) {
        window.setWindowOpacity(opacity);
        return;
    }
    window.setAttribute(Qt::WA_TranslucentBackground);
    // The effect takes in the labels too, as the opacity property does. The window owns it.
    auto* effect = new QGraphicsOpacityEffect(&window);
    effect->setOpacity(opacity);
    window.setGraphicsEffect(effect);
}
