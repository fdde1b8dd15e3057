#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace forms {

// The end of the session as the program meets it: SIGTERM (a logout, a shutdown), SIGHUP (the
// terminal or the session went away), SIGINT (Ctrl+C), or the X server's connection going
// away. Each runs `ended` once, on the user-interface thread, where a close would run: a
// signal through a pipe that its handler writes to (nothing else is safe in a handler) and
// that the event loop watches; a lost connection as Qt reports it, before Qt ends the program.
// One at a time: the signals' handlers are the process's own.
class SessionEnd final : public QObject {
public:
    explicit SessionEnd(std::function<void()> ended);
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
    ~SessionEnd() override;

    // The signal that ended the session, or 0.
    int Signal() const { return signal_; }

    // Runs what the session's end does, unless it has run already.
    void Ended();

private:
    void OnSignal();

    std::function<void()> ended_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int signal_ = 0;
    bool over_ = false;
};

}  // namespace forms
