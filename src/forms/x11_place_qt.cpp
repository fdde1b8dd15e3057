#include "forms/x11_place_qt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "forms/screen_units.h"
#include "forms/xcb_connection_qt.h"

namespace forms {

namespace {

// The X protocol sets this top bit in the type of an event that came from a client's SendEvent. A
// synthetic ConfigureNotify (22) thus arrives as 150, and 150 & ~0x80 is 22 again.
constexpr std::uint8_t kSentEvent = 0x80;

// Whether `xcbEvent` is a window manager's word on where `window` is: by the ICCCM a manager
// that moves a window sends it a synthetic ConfigureNotify with its place on the screen, while
// the X server's own give it relative to the manager's frame.
bool IsWindowManagersWord(const void* xcbEvent, xcb_window_t window) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!event || (event->response_type & ~kSentEvent) != XCB_CONFIGURE_NOTIFY ||
        !(event->response_type & kSentEvent))
        return false;
    return static_cast<const xcb_configure_notify_event_t*>(xcbEvent)->window == window;
}

}  // namespace

X11Place::X11Place(QWidget& window) : window_(window) {
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Place::~X11Place() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void X11Place::MoveTo(QPoint topLeft) {
    asked_ = topLeft;
    // A place the program chose is nobody else's.
    placed_.reset();
    if (state_ == State::NotAsked) state_ = State::Asked;
    window_.move(topLeft);
}

void X11Place::Reached() {
    if (state_ == State::OnServer) return;
    ServerCounts();
    // What the press starts from (a move that follows the pointer, a dialog centred over the
    // window, the reader's extents) is where the user sees the window, where a window manager
    // that never said where it put it has it.
    if (const std::optional<QPoint> server = ServerTopLeft()) CorrectQt(*server);
}

bool X11Place::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (state_ == State::OnServer || type != "xcb_generic_event_t") return false;
    if (IsWindowManagersWord(message, static_cast<xcb_window_t>(window_.internalWinId())))
        ServerCounts();
    // Qt takes the word in itself, after this.
    return false;
}

bool X11Place::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Move && state_ == State::Asked) {
        // Once Qt has finished with the change it heard of. Only while the place asked holds:
        // once the X server's counts, Qt hears every change of it, and a correction would only
        // race a move under way.
        QTimer::singleShot(0, this, [this] {
            if (state_ == State::Asked && asked_ && window_.geometry().topLeft() != *asked_)
                CorrectQt(*asked_);
        });
    }
    return false;
}

void X11Place::ServerCounts() {
    state_ = State::OnServer;
    if (placedKnown_) return;
    placedKnown_ = true;
    // The round trip also hands the X server whatever Qt still holds back: weston 10 shows a
    // tool window only at drawing that reaches it after its window manager took the window
    // on, and Qt's first frame came before.
    const std::optional<QPoint> server = ServerTopLeft();
    if (asked_ && server && *server != *asked_) placed_ = server;
}

void X11Place::CorrectQt(QPoint topLeft) {
    // A move to where the window already is: it stays, and Qt believes the place from now on.
    const QPoint believed = window_.geometry().topLeft();
    if (believed != topLeft) window_.move(window_.pos() + (topLeft - believed));
}

std::optional<QPoint> X11Place::ServerTopLeft() const {
    xcb_connection_t* connection = XcbConnection();
    const auto id = static_cast<xcb_window_t>(window_.internalWinId());
    if (!connection || id == 0) return std::nullopt;
    const std::optional<XcbOrigin> origin = XcbOriginOnRoot(connection, id);
    if (!origin) return std::nullopt;
    // The X server counts device pixels; Qt places widgets in logical ones, scaled from the
    // corner of the window's screen.
    const double ratio = window_.devicePixelRatioF();
    const QPoint corner = window_.screen() ? window_.screen()->geometry().topLeft() : QPoint();
    return QPoint(DeviceToLogical(origin->x, ratio, corner.x()),
                  DeviceToLogical(origin->y, ratio, corner.y()));
}

std::optional<QPoint> X11Place::TopLeft() const {
    if (state_ == State::OnServer) {
        if (const std::optional<QPoint> server = ServerTopLeft()) return server;
        // The X server is gone (the session ended): Qt heard of every change until then.
        if (asked_) return window_.geometry().topLeft();
    }
    return asked_;
}

}  // namespace forms
