#include "forms/session_end_qt.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "forms/xcb_connection_qt.h"

namespace forms {

namespace {

constexpr std::array kSessionSignals{SIGTERM, SIGHUP, SIGINT};

// What the signal handlers and Qt's message handler reach: the process has one of each.
int signalPipe[2] = {-1, -1};
SessionEnd* watching = nullptr;
QtMessageHandler qtHandler = nullptr;

void OnSessionSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal: the loop hears of the session's end either way.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

// Qt tells of a lost X connection in a warning, then ends the process at once (exit(1)): the
// places are saved in between, on the user-interface thread that Qt says it from.
void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (watching && QThread::currentThread() == qApp->thread() && XcbConnectionLost()) {
        SessionEnd* session = std::exchange(watching, nullptr);
        session->Ended();
    }
    qtHandler(type, context, message);
}

}  // namespace

SessionEnd::SessionEnd(std::function<void()> ended) : ended_(std::move(ended)) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this,
                         [this] { OnSignal(); });
        struct sigaction action {};
        action.sa_handler = OnSessionSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // A signal ignored from the start stays ignored: under nohup a hangup is to be
        // outlived.
        for (const int signal : kSessionSignals) {
            struct sigaction before {};
            if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
                sigaction(signal, &action, nullptr);
        }
    }
    watching = this;
    qtHandler = qInstallMessageHandler(OnMessage);
}

SessionEnd::~SessionEnd() {
    qInstallMessageHandler(qtHandler);
    watching = nullptr;
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSessionSignals) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == OnSessionSignal)
            sigaction(signal, &action, nullptr);
    }
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SessionEnd::OnSignal() {
    unsigned char number = 0;
    while (::read(signalPipe[0], &number, 1) == 1)
        if (signal_ == 0) signal_ = number;
    Ended();
}

void SessionEnd::Ended() {
    if (over_) return;
    over_ = true;
    watching = nullptr;
    ended_();
}

}  // namespace forms
