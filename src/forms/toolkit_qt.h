#pragma once

#include <QCursor>
#include <QIcon>
#include <QObject>

#include <memory>
#include <optional>

#include "forms/toolkit.h"

namespace forms {

class QtForm;
class SessionEnd;
class ScreenReaderStatus;

// The primary screen's metrics and the double click as Qt's style hints give it: what
// QtToolkit::Screen and DoubleClick answer, for the Qt code that has no toolkit at hand.
ScreenMetrics QtScreenMetrics();
DoubleClickRule QtDoubleClickRule();

// The Qt backend: forms are frameless top-level widgets. The program ends when the last form
// has unloaded, not when Qt thinks the last window closed.
class QtToolkit final : public Toolkit {
public:
    // A QApplication must exist for as long as the toolkit.
    QtToolkit();
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;
    ~QtToolkit() override;

    void EnableCommonControls() override {}
    std::unique_ptr<Form> CreateForm(const FormLayout& layout, FormEvents& events) override;
    ScreenMetrics Screen() const override;
    DoubleClickRule DoubleClick() const override;
    std::vector<TwipsRect> Monitors() const override;
    bool PlacesWindows() const override;
    void ShowErrorBox(const Form* owner, const std::string& caption,
                      const std::string& text) override;
    void ProcessPendingEvents() override;
    std::string DefaultOpenFolder() const override;
    int Run() override;

    // The program's pictures that every window shares, decoded on first use.
    const QCursor& HandPointer();
    const QIcon& ApplicationIcon();

    // The signal that ended the session (SIGTERM, SIGHUP, SIGINT), after Run; 0 for none.
    int EndingSignal() const;
    // Whether a screen reader runs, as the desktop's accessibility bus last said.
    bool ScreenReaderRuns();

    // Each form reports its window's birth and death; the last death ends the event loop.
    void WindowCreated(QtForm& form);
    void WindowDestroyed(QtForm& form);

private:
    // As on any close: every window unloads, storing its place, and the loop ends.
    void UnloadAll();

    std::vector<QtForm*> live_;
    bool running_ = false;
    std::optional<QCursor> handPointer_;
    std::optional<QIcon> applicationIcon_;
    QMetaObject::Connection quitting_;
    std::unique_ptr<SessionEnd> sessionEnd_;
    std::unique_ptr<ScreenReaderStatus> screenReader_;
};

}  // namespace forms
