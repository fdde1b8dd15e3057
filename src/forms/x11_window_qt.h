#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// What a form asks of the X server itself, where Qt either has no call for it or answers from
// what it last heard. Everything here does nothing, or answers nothing, off X (Wayland, the
// offscreen platform).
namespace forms {

// Where the X server has the top-left corner of the widget's window, in root coordinates but
// in Qt's logical pixels: its real place on the screen, whatever a window manager did to it
// since. A window manager that
// maps a window into a frame and then moves the frame need not tell the client, so Qt's own
// idea of the position can be stale. Nothing when the window has not been created yet.
std::optional<QPoint> X11ScreenPosition(const QWidget& window);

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
