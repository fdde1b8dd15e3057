#include "forms/doubled_click_guard_qt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>

#include "forms/double_click.h"
#include "forms/screen_units.h"
#include "forms/toolkit_qt.h"

namespace forms {

DoubledClickGuard::DoubledClickGuard(QWidget& window, TwipsPoint opening)
    : window_(window), opening_(opening), screen_(QtScreenMetrics()), rule_(QtDoubleClickRule()) {
    // On the program: the press reaches the dialog's native window first, made as it shows.
    qApp->installEventFilter(this);
}

DoubledClickGuard::~DoubledClickGuard() { qApp->removeEventFilter(this); }

bool DoubledClickGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == &window_ && !shown_.isValid()) shown_.start();
    // Judged where the window system hands the press to the window, before Qt gives a widget
    // the focus for it.
    if (watched != window_.windowHandle() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
         type != QEvent::MouseButtonRelease))
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    if (mouse.button() != Qt::LeftButton) return false;
    if (keptOff_) {
        if (type == QEvent::MouseButtonRelease) keptOff_ = false;
        return true;
    }
    if (pressCame_ || type == QEvent::MouseButtonRelease) return false;
    pressCame_ = true;
    const QPoint global = mouse.globalPosition().toPoint();
    const Press press{{PixelsToTwips(global.x(), screen_.twipsPerPixelX),
                       PixelsToTwips(global.y(), screen_.twipsPerPixelY)},
                      std::chrono::milliseconds(shown_.isValid() ? shown_.elapsed() : 0)};
    keptOff_ = CompletesDoubleClick(opening_, press, rule_);
    return keptOff_;
}

}  // namespace forms
