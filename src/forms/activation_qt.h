#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus at the level of windows: which of the program's windows is the active
// one. No control inside a window ever takes the focus.
namespace forms {

// Asks that the window, just shown, become the active one, as a program the user started:
// on X11 the window manager is asked (_NET_ACTIVE_WINDOW from an application, with the time
// of the user's last input the program has seen) once the window is mapped. Some window
// managers (openbox) focus no new window that stays off the taskbar unless it asks.
void ActivateWhenShown(QWidget& window);

// Gives the focus, when it goes, to the window a modal dialog or message box belongs to, as
// Windows gives it back to a dialog's owner (without an owner, to the window that had the
// focus when it was made): openbox focuses nothing when a dialog over a window kept off the
// taskbar closes.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* owner);
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    ~FocusReturn();

private:
    QPointer<QWidget> window_;
};

}  // namespace forms
