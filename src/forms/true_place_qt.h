#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace forms {

// Where a form's window really is on an X screen, whatever the window manager did and
// whenever it did it, with Qt kept in step. Qt's own idea can be wrong from the start: it
// reads the window's place when the X server reports a change, and a reparenting window
// manager may move its frame just after, without a word (openbox does, in most starts). A
// manager that places late has the window meanwhile where nobody chose. So the place is the
// one asked for, until the window manager says where it put the window or the user reaches
// the window where it shows; from then on, the X server's.
class TruePlace {
public:
    explicit TruePlace(QWidget& window) : window_(window) {}

    // The program moved the window to `topLeft` (logical pixels).
    void Asked(QPoint topLeft) { asked_ = topLeft; }
    // The user pressed on the window or dragged something over it: it is where they see it.
    void Reached() { known_ = true; }
    bool WasReached() const { return known_; }
    // An X event for the window, before Qt handles it (an xcb_generic_event_t).
    void Watch(const void* xcbEvent);
    // Where Qt believes the window is has changed: until the X server's place counts, tells Qt
    // the place asked for where it believes another.
    void Check();

    // The window's top-left corner, in logical pixels; nothing where only Qt knows it (off X,
    // or a window never moved by the program).
    std::optional<QPoint> TopLeft() const;

private:
    QWidget& window_;
    std::optional<QPoint> asked_;
    bool known_ = false;          // the X server's place is the real one
    std::optional<QPoint> told_;  // the corner last told to Qt, until its event comes back
};

}  // namespace forms
