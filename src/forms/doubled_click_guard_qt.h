#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "forms/form.h"
#include "forms/toolkit.h"

class QWidget;

namespace forms {

// While it lives, the second half of the click that brought `window` up is kept from it: a
// press on the window that completes a double click with the press at `opening` (on the
// screen), counted from the window's showing (CompletesDoubleClick, by Qt's rule of a
// double click: QtDoubleClickRule), and the release and
// double click that go with it. Such a press was aimed at the window the click was on; let
// through, it would take the focus from where the window puts it.
class DoubledClickGuard final : public QObject {
public:
    DoubledClickGuard(QWidget& window, TwipsPoint opening);
    ~DoubledClickGuard() override;
    DoubledClickGuard(const DoubledClickGuard&) = delete;
    DoubledClickGuard& operator=(const DoubledClickGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    TwipsPoint opening_;
    ScreenMetrics screen_;
    DoubleClickRule rule_;
    QElapsedTimer shown_;
    bool pressCame_ = false;  // the first press was judged: every later one is the user's
    bool keptOff_ = false;    // that press was kept from the window, and its release will be
};

}  // namespace forms
