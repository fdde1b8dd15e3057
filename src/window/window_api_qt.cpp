#include "window/window_api_qt.h"

#include <QWidget>

#include "forms/form_qt.h"
#include "window/opacity.h"

void QtWindowApi::SetWindowOpacity(forms::Form& window, int percent) {
    const auto alpha = OpacityAlpha(percent);
    QWidget* widget = forms::WidgetOf(window);
    if (widget && alpha) widget->setWindowOpacity(*alpha / 255.0);
}

void QtWindowApi::BeginWindowDrag(forms::Form& window, forms::MouseButton) {
    // The form knows which button began the press it is handling, and follows the pointer
    // itself where no window manager moves windows.
    dynamic_cast<forms::QtForm&>(window).BeginSystemMove();
}
