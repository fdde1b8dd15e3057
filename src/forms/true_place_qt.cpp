#include "forms/true_place_qt.h"

#include <QWidget>

#include "forms/x11_place_qt.h"
#include "forms/x11_window_qt.h"

namespace forms {

void TruePlace::Watch(const void* xcbEvent) {
    const std::optional<QPoint> reported = X11ReportedPlace(window_, xcbEvent);
    if (!reported) return;
    // The program's own word coming back says nothing new.
    if (told_ && *told_ == *reported) {
        told_.reset();
        return;
    }
    serverPlaceCounts_ = true;
    // The round trip also hands the X server whatever Qt still holds back: weston 10 shows a
    // tool window only at drawing that reaches it after its window manager took the window
    // on, and Qt's first frame came before.
    if (!placedKnown_) Placed();
}

void TruePlace::UserReached() {
    serverPlaceCounts_ = true;
    // A window manager that never said where it put the window (one that does not reparent
    // need not) has it where the user found it.
    if (!placedKnown_) Placed();
}

void TruePlace::Placed() {
    placedKnown_ = true;
    const std::optional<QPoint> server = X11ScreenPosition(window_);
    if (asked_ && server && *server != *asked_) placed_ = server;
}

void TruePlace::Check() {
    // Once the X server's place counts, Qt hears every change of it (a window manager's word,
    // or the program's own move): a correction then would only race a move under way.
    if (serverPlaceCounts_) return;
    const std::optional<QPoint> real = TopLeft();
    if (real && *real != window_.geometry().topLeft()) told_ = X11TellPlace(window_, *real);
}

std::optional<QPoint> TruePlace::TopLeft() const {
    if (serverPlaceCounts_) {
        if (const std::optional<QPoint> server = X11ScreenPosition(window_)) return server;
        // The X server is gone (the session ended): Qt heard of every change until then.
        if (asked_) return window_.geometry().topLeft();
    }
    return asked_;
}

}  // namespace forms
