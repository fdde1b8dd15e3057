#pragma once

class QWidget;

// Makes the window and everything in it translucent at `opacity` (0 to 1). Where the windows
// are blended by their alpha (any Wayland compositor, and an X11 compositing manager, which
// mutter and sway's XWayland are, and which ignore the window-opacity property), the window
// draws itself at that alpha on a surface that has one; elsewhere it carries the opacity
// property, which a compositing manager started later reads, and is opaque until then. Never
// both: that would blend it twice. Call before the window is first shown: the surface takes
// its pixel format when the window is created.
void MakeTranslucent(QWidget& window, double opacity);
