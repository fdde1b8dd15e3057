#include "window/window_api_qt.h"

#include <QWidget>

#include "forms/form_qt.h"
#include "forms/wayland_window_qt.h"
#include "window/opacity.h"

void QtWindowApi::SetWindowOpacity(forms::Form& window, int percent) {
    const auto alpha = OpacityAlpha(percent);
    QWidget* widget = forms::WidgetOf(window);
    if (!widget || !alpha) return;
    const double opacity = *alpha / 255.0;
    // A Wayland compositor ignores the window's opacity: the window draws itself translucent.
    if (forms::OnWayland())
        forms::PaintTranslucent(*widget, opacity);
    else
        widget->setWindowOpacity(opacity);
}

void QtWindowApi::BeginWindowDrag(forms::Form& window, forms::MouseButton) {
    // The form knows which button began the press it is handling, and follows the pointer
    // itself where no window manager moves windows.
    dynamic_cast<forms::QtForm&>(window).BeginSystemMove();
}
