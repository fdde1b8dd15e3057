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
// the window where it shows; from then on, the X server's. Where the window manager first put
// the window is kept too: one that ignores the place asked (sway's XWayland, a manager that
// centres new windows) chose that place, not the user.
class TruePlace {
public:
    explicit TruePlace(QWidget& window) : window_(window) {}

    // The program moved the window to `topLeft` (logical pixels).
    void Asked(QPoint topLeft) {
        asked_ = topLeft;
        placed_.reset();
    }
    // The user pressed on the window or dragged something over it: it is where they see it.
    void UserReached();
    bool ServerPlaceCounts() const { return serverPlaceCounts_; }
    // An X event for the window, before Qt handles it (an xcb_generic_event_t).
    void Watch(const void* xcbEvent);
    // Where Qt believes the window is has changed: until the X server's place counts, tells Qt
    // the place asked for where it believes another.
    void Check();

    // The window's top-left corner, in logical pixels; nothing where only Qt knows it (off X,
    // or a window never moved by the program).
    std::optional<QPoint> TopLeft() const;
    // Where the window manager put the window instead of where it was asked to be, in logical
    // pixels: its first word on the window, or with none where the user first reached it.
    // Nothing before then, or where it put the window where asked.
    std::optional<QPoint> PlacedAt() const { return placed_; }

private:
    // Takes in where the window manager put the window, the first time it is known.
    void Placed();

    QWidget& window_;
    std::optional<QPoint> asked_;
    bool serverPlaceCounts_ = false;  // the X server's place is the real one
    std::optional<QPoint> told_;      // the corner last told to Qt, until its event comes back
    std::optional<QPoint> placed_;
    bool placedKnown_ = false;  // the window manager's place has been taken in
};

}  // namespace forms
