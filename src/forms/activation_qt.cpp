#include "forms/activation_qt.h"

#include <QApplication>

namespace forms {

void ActivateWhenShown(QWidget& window) {
    // The window itself holds the keyboard focus once active, as no control of it does: a
    // screen reader that missed the activation still follows the focus there.
    window.setFocusPolicy(Qt::StrongFocus);
    window.activateWindow();
}

FocusReturn::FocusReturn(QWidget* owner)
    : window_(owner ? owner->window() : QApplication::activeWindow()) {}

FocusReturn::~FocusReturn() {
    if (window_ && window_->isVisible()) window_->activateWindow();
}

}  // namespace forms
