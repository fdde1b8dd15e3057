#pragma once

// What a form does differently on a Wayland compositor. There a program neither learns nor
// chooses where its windows are, and the compositor ignores a window's own opacity: it places,
// moves and blends the windows, from what the program draws.
namespace forms {

// The program shows its windows through Qt's Wayland platform, not through X11 (XWayland).
bool OnWayland();

}  // namespace forms
