// The Linux window's place under window managers that leave Qt believing a wrong one, each
// played by the test itself on a connection of its own to the X server, one request at a
// time, so that what Qt hears and when is the same in every run. Each case shows one
// correction of Qt's belief that X11Place makes: without it, the case fails every time.
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "forms/x11_place_qt.h"
#include "forms/xcb_connection_qt.h"

namespace {

using forms::Owned;

// A window manager that answers nothing on its own: the test says what it does.
class PlayedWindowManager {
public:
    PlayedWindowManager() {
        xcb_connection_t* connection = own_.Get();
        if (!connection) return;
        root_ = own_.FirstScreen()->root;
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        running_ =
            !Owned(xcb_request_check(connection, xcb_change_window_attributes_checked(
                                                     connection, root_, XCB_CW_EVENT_MASK, &mask)));
    }

    bool Running() const { return running_; }

    // Waits, with Qt's events handled, for a request of `type` (a map or a configure request)
    // for `window`, passing over any other; gives the event, or nothing after two seconds.
    std::optional<xcb_generic_event_t> Await(std::uint8_t type, xcb_window_t window) {
        for (int i = 0; i < 200; ++i) {
            while (const auto event = Owned(xcb_poll_for_event(own_.Get()))) {
                const std::uint8_t kind = event->response_type & 0x7f;
                if (kind == type && RequestWindow(*event) == window) return *event;
            }
            QTest::qWait(10);
        }
        return std::nullopt;
    }

    // Reparents `client` into a frame of its size at `frameAt` (device pixels) and maps both,
    // as openbox does; then moves the client to the frame's corner, which the X server tells
    // it of relative to the frame, where it is on the screen at that moment.
    void Frame(xcb_window_t client, QPoint frameAt) {
        xcb_connection_t* c = own_.Get();
        const auto geometry =
            Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
        frame_ = xcb_generate_id(c);
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(
            c, XCB_COPY_FROM_PARENT, frame_, root_, static_cast<std::int16_t>(frameAt.x()),
            static_cast<std::int16_t>(frameAt.y()), geometry->width, geometry->height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_reparent_window(c, client, frame_, 1, 1);
        xcb_map_window(c, client);
        xcb_map_window(c, frame_);
        const std::uint32_t corner[] = {0, 0};
        xcb_configure_window(c, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
        Sync();
    }

    // Moves the frame to `to` without a word to the client, as openbox does after the reparent.
    void MoveFrameSilently(QPoint to) {
        const std::uint32_t place[] = {static_cast<std::uint32_t>(to.x()),
                                       static_cast<std::uint32_t>(to.y())};
        xcb_configure_window(own_.Get(), frame_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        Sync();
    }

    // Maps `client` unframed at `at`, wherever it asked to be, as a window manager that does
    // not reparent and centres new windows does: the X server tells the client where it is.
    void MapAt(xcb_window_t client, QPoint at) {
        const std::uint32_t place[] = {static_cast<std::uint32_t>(at.x()),
                                       static_cast<std::uint32_t>(at.y())};
        xcb_configure_window(own_.Get(), client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_map_window(own_.Get(), client);
        Sync();
    }

    // Where the X server has `window`, on the screen.
    QPoint OnScreen(xcb_window_t window) {
        const std::optional<forms::XcbOrigin> origin = forms::XcbOriginOnRoot(own_.Get(), window);
        return origin ? QPoint(origin->x, origin->y) : QPoint(-1, -1);
    }

private:
    static xcb_window_t RequestWindow(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                return reinterpret_cast<const xcb_map_request_event_t&>(event).window;
            case XCB_CONFIGURE_REQUEST:
                return reinterpret_cast<const xcb_configure_request_event_t&>(event).window;
            default:
                return XCB_WINDOW_NONE;
        }
    }

    void Sync() {
        xcb_connection_t* c = own_.Get();
        Owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    forms::OwnXcbConnection own_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t frame_ = XCB_WINDOW_NONE;
    bool running_ = false;
};

// The places Qt moved the window to, as its move events tell them.
class MovesSeen final : public QObject {
public:
    explicit MovesSeen(QWidget& window) : window_(window) { window.installEventFilter(this); }
    bool Saw(QPoint place) const { return seen_.contains(place); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move) seen_.append(window_.geometry().topLeft());
        return false;
    }

private:
    QWidget& window_;
    QList<QPoint> seen_;
};

// A window like the forms' own: frameless, off the taskbar, of a fixed size.
std::unique_ptr<QWidget> FormLikeWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setFixedSize(200, 120);
    return window;
}

xcb_window_t XId(const QWidget& window) { return static_cast<xcb_window_t>(window.winId()); }

}  // namespace

class X11PlaceTest final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server");
    }

    // openbox's start: the window framed where the frame was first made, Qt told of the
    // client's move inside the frame while the frame is in the corner, then the frame moved
    // where the window asked to be without a word. Qt would believe the corner for good, and
    // tell a screen reader so; it is corrected to the place asked, without moving the window.
    void aSilentFrameMoveAfterTheReparentLeavesQtWhereTheWindowAsked() {
        PlayedWindowManager manager;
        QVERIFY2(manager.Running(), "another window manager runs on the test's screen");
        const auto window = FormLikeWindow();
        forms::X11Place place(*window);
        MovesSeen moves(*window);
        const QPoint asked(300, 200);
        place.MoveTo(asked);
        window->show();
        QVERIFY(manager.Await(XCB_MAP_REQUEST, XId(*window)));
        manager.Frame(XId(*window), QPoint(0, 0));
        // Qt takes the client's move at the frame's corner in: its place is the screen's corner.
        QTRY_VERIFY_WITH_TIMEOUT(moves.Saw(QPoint(0, 0)), 2000);
        manager.MoveFrameSilently(asked);
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry().topLeft(), asked, 2000);
        QCOMPARE(window->mapToGlobal(QPoint(0, 0)), asked);
        // The correction moved nothing: the window stands where the frame is.
        QCOMPARE(manager.OnScreen(XId(*window)), asked);
        QCOMPARE(place.TopLeft(), std::optional<QPoint>(asked));
    }

    // A window manager that does not reparent and maps a new window in the middle of the
    // screen, whatever it asked, never saying so in a word of its own: until the user reaches
    // the window, the place asked holds (a manager that places late has it there soon), so Qt
    // believes that. At the press Qt must believe where the user sees the window, or a move
    // that follows the pointer would start from the place asked and jump.
    void aPressHasQtBelieveWhereAWindowPlacedElsewhereWithoutAWordShows() {
        PlayedWindowManager manager;
        QVERIFY2(manager.Running(), "another window manager runs on the test's screen");
        const auto window = FormLikeWindow();
        forms::X11Place place(*window);
        MovesSeen moves(*window);
        const QPoint asked(100, 80);
        place.MoveTo(asked);
        window->show();
        QVERIFY(manager.Await(XCB_MAP_REQUEST, XId(*window)));
        const QPoint centred(412, 324);
        manager.MapAt(XId(*window), centred);
        QTRY_VERIFY_WITH_TIMEOUT(moves.Saw(centred), 2000);
        // Told the place asked, which the manager does not grant: it answers nothing.
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry().topLeft(), asked, 2000);
        QCOMPARE(place.TopLeft(), std::optional<QPoint>(asked));

        place.Reached();
        // At once, before anything of the press starts from it.
        QCOMPARE(window->geometry().topLeft(), centred);
        QCOMPARE(window->mapToGlobal(QPoint(0, 0)), centred);
        QCOMPARE(place.TopLeft(), std::optional<QPoint>(centred));
        // The manager chose that place, not the user: a close stores nothing of it.
        QCOMPARE(place.PlacedAt(), std::optional<QPoint>(centred));
        QCOMPARE(manager.OnScreen(XId(*window)), centred);
    }
};

QTEST_MAIN(X11PlaceTest)
#include "x11_place_test.moc"
