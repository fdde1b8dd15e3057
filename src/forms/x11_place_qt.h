#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

#include <optional>

class QWidget;

namespace forms {

// Where a form's window is on an X screen, whatever the window manager did and whenever it did
// it, and Qt kept in step: the one home of the window's place under X11.
//
// Two words on the place can disagree. Qt believes what it read when the X server last
// reported a change (a ConfigureNotify), and a reparenting window manager may move its frame
// just after without a word (openbox does, in most starts, leaving Qt at 0,0); one that places
// late has the window meanwhile where nobody chose; one may place it elsewhere than asked and
// never say so. The X server always has the window where it shows, but before the window
// manager has placed it that is not where it will be.
//
// States, and the events that move between them:
//   NotAsked    the program never moved the window: Qt's word is all there is (no TopLeft).
//   Asked       the program moved it (MoveTo) and neither the window manager nor the user has
//               shown where it really is: the place asked holds. Each move Qt hears of that
//               leaves it believing another place is corrected to the place asked.
//   OnServer    the window manager said where it put the window (a synthetic ConfigureNotify,
//               as the ICCCM has it send), or the user reached the window where it shows
//               (Reached: a press on it, a drag over it): the X server's place holds, and Qt
//               hears of every change from then on. At a reach Qt is first corrected to the X
//               server's place, before the press moves or covers anything from it.
//   MoveTo      NotAsked -> Asked, Asked -> Asked, OnServer stays (Qt hears of its own move).
//   the window manager's word, Reached    NotAsked or Asked -> OnServer.
// Once the X server is gone (the session ended), OnServer gives Qt's last place: Qt heard of
// every change until then.
//
// Where the window manager first put the window is kept too (PlacedAt): one that ignores the
// place asked (sway's XWayland, a manager that centres new windows) chose that place, not the
// user, until the program moves the window again.
//
// The one correction of Qt's belief is a move of the window to where it is: a request like any
// other, which the X server or the window manager answers, and which Qt takes in at once for
// its geometry and its mapping to the screen, as the press being handled needs.
class X11Place final : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches `window`'s X events and moves; made after the window and gone before it.
    explicit X11Place(QWidget& window);
    ~X11Place() override;

    // The program moves the window to `topLeft` (logical pixels).
    void MoveTo(QPoint topLeft);
    // The user pressed on the window or dragged something over it: it is where they see it.
    void Reached();

    // The window's top-left corner, in logical pixels; nothing where only Qt knows it (off X,
    // or a window never moved by the program).
    std::optional<QPoint> TopLeft() const;
    // Where the window manager put the window instead of where it was asked to be, in logical
    // pixels: at its first word on the window, or with none where the user first reached it.
    // Nothing before then, where it put the window where asked, or once the program moved it.
    std::optional<QPoint> PlacedAt() const { return placed_; }

protected:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { NotAsked, Asked, OnServer };

    // Where the X server has the window, in logical pixels; nothing off X or with no server.
    std::optional<QPoint> ServerTopLeft() const;
    // The window manager's word or the user's reach: the X server's place holds from now on.
    void ServerCounts();
    // Has Qt believe the window at `topLeft`, where it is, without moving it.
    void CorrectQt(QPoint topLeft);

    QWidget& window_;
    State state_ = State::NotAsked;
    std::optional<QPoint> asked_;
    std::optional<QPoint> placed_;
    bool placedKnown_ = false;  // the window manager's first place has been taken in
};

}  // namespace forms
