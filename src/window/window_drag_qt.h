#pragma once

#include <QPoint>

#include "forms/form.h"

class QWidget;

// Moves `window` with the pointer from the press of `button` being handled, which landed at
// `pressedAt` on the screen (Qt's logical pixels), until that button is released: by the
// window manager's or compositor's own move where that ends at this button's release, otherwise
// by following the pointer where the program can move its window (X11), otherwise not at all.
// Returns when the move is over, or once the system has it.
void DragWindow(QWidget& window, forms::MouseButton button, QPoint pressedAt);
