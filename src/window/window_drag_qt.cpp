#include "window/window_drag_qt.h"

#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "forms/wayland_window_qt.h"
#include "forms/x11_window_qt.h"
#include "window/drag_method.h"

namespace {

Qt::MouseButton QtButton(forms::MouseButton button) {
    switch (button) {
        case forms::MouseButton::Right:
            return Qt::RightButton;
        case forms::MouseButton::Middle:
            return Qt::MiddleButton;
        case forms::MouseButton::Left:
            break;
    }
    return Qt::LeftButton;
}

// Watches a window whose window manager was asked to move it, until the next press. The window
// manager takes the pointer when its move begins, so a left release that still reaches the
// window came before that: the move must not begin after it, or it would follow the pointer
// with no button held.
class EarlyReleaseWatch final : public QObject {
public:
    explicit EarlyReleaseWatch(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            forms::X11CancelWindowManagerMove(window_);
            Stop();
        } else if (event->type() == QEvent::MouseButtonPress) {
            Stop();  // any earlier move is over by the next press
        }
        return false;
    }

private:
    void Stop() {
        window_.removeEventFilter(this);
        deleteLater();
    }

    QWidget& window_;
};

// The window follows the pointer, holding it, until `button` is released or the window goes
// away. The window's own handlers see none of it.
class PointerFollow final : public QObject {
public:
    PointerFollow(QWidget& window, Qt::MouseButton button, QPoint pressedAt)
        : window_(&window), button_(button), offset_(pressedAt - window.pos()) {}

    void Run() {
        window_->installEventFilter(this);
        window_->grabMouse();
        loop_.exec();
        if (window_) {
            window_->removeEventFilter(this);
            window_->releaseMouse();
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove:
                window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() -
                              offset_);
                return true;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == button_) loop_.quit();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return true;
            case QEvent::Hide:
            case QEvent::Destroy:
                loop_.quit();
                return false;
            default:
                return false;
        }
    }

private:
    QPointer<QWidget> window_;
    Qt::MouseButton button_;
    QPoint offset_;
    QEventLoop loop_;
};

}  // namespace

void DragWindow(QWidget& window, forms::MouseButton button, QPoint pressedAt) {
    const bool wayland = forms::OnWayland();
    const DragMethod method = ChooseDragMethod(
        wayland, qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString(), button);
    if (method == DragMethod::StayPut) return;
    QWindow* handle = window.windowHandle();
    if (method == DragMethod::SystemMove && handle && handle->startSystemMove()) {
        if (!wayland) new EarlyReleaseWatch(window);
        return;
    }
    // On Wayland nothing else can move a window: a grab would only print a warning.
    if (wayland) return;
    // Any other button, or no window manager to move the window (a bare X server).
    PointerFollow(window, QtButton(button), pressedAt).Run();
}
