/*
 * Finds the Qt widget behind a form and passes the work on, doing nothing when there is none.
 */
#include "window/window_api_qt.h"

#include "forms/form_qt.h"
#include "window/opacity.h"
#include "window/translucency_qt.h"
#include "window/window_drag_qt.h"

void QtWindowApi::SetWindowOpacity(forms::Form& window, int percent) {
    const auto alpha = OpacityAlpha(percent);
    QWidget* widget = forms::WidgetOf(window);
    // The byte steps carry over: 95 percent becomes 242 / 255, about 0.949.
    if (widget && alpha) MakeTranslucent(*widget, *alpha / 255.0);
}

void QtWindowApi::BeginWindowDrag(forms::Form& window, forms::MouseButton button) {
    QWidget* widget = forms::WidgetOf(window);
    const std::optional<QPoint> pressedAt = forms::PressPointOf(window);
    if (!widget || !pressedAt) return;
    DragWindow(*widget, button, *pressedAt);
}
