#pragma once

class QWidget;

// What a form does differently on a Wayland compositor. There a program neither learns nor
// chooses where its windows are, and the compositor ignores a window's own opacity: it places,
// moves and blends the windows, from what the program draws.
namespace forms {

// The program shows its windows through Qt's Wayland platform, not through X11 (XWayland).
bool OnWayland();

// Draws the window and everything in it at `opacity` (0 to 1) on a surface with an alpha
// channel, so that every compositor blends it with what lies below. Call before the window is
// first shown: the surface takes its pixel format when the window is created.
void PaintTranslucent(QWidget& window, double opacity);

}  // namespace forms
