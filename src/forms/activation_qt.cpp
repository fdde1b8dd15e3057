#include "forms/activation_qt.h"

#include <QApplication>

namespace forms {

void ActivateWhenShown(QWidget& window) { window.activateWindow(); }

FocusReturn::FocusReturn(QWidget* owner)
    : window_(owner ? owner->window() : QApplication::activeWindow()) {}

FocusReturn::~FocusReturn() {
    if (window_ && window_->isVisible()) window_->activateWindow();
}

}  // namespace forms
