#pragma once

class QWidget;

// What a form asks of the window manager itself, where Qt has no call for it (the window's
// place is X11Place's, x11_place_qt.h). Everything here does nothing off X (Wayland, the
// offscreen platform).
namespace forms {

// Asks the window manager to leave the window out of the taskbar and the pager (`keep`), or to
// list it there again. Before the window is first shown the window's own state says it, which
// a window manager reads when it maps the window; once shown the window manager is asked.
void X11KeepOffTaskbarAndPager(QWidget& window, bool keep);

// Ends a window manager's move of the window that a left press began, when the button came up
// before the window manager took the pointer: a move begun then would follow the pointer with
// no button held, until a click that it swallows.
void X11CancelWindowManagerMove(QWidget& window);

// Asks the window manager to make the window the active one once the window of another
// program that was a dialog over it (the desktop's file chooser) has gone, stamped with the X
// server's time of then: the last input the program itself saw is older than what the user
// typed in that window, and a window manager refuses an activation older than the focused
// window's last input (and hands a window's focus to its dialog while that is there).
void X11ActivateAfterAnotherProgram(QWidget& window);

}  // namespace forms
