#include "forms/reader_timing_messages_qt.h"

#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace forms {

namespace {

// The handler Qt had before, which every other message still reaches. Qt keeps one handler
// for the whole process; this is its predecessor, set once.
QtMessageHandler previous = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && IsReaderTimingWarning(context.category, message)) return;
    previous(type, context, message);
}

}  // namespace

bool IsReaderTimingWarning(const char* category, const QString& message) {
    // The bridge's application adaptor writes in the default category, and only these two.
    if (category && std::strcmp(category, "default") != 0) return false;
    return message.startsWith(QLatin1String("QSpiApplication::keyEventError")) ||
           message.startsWith(
               QLatin1String("QSpiApplication::notifyKeyboardListenerCallback with no queued key"));
}

void KeepReaderTimingOffStderr() {
    static std::once_flag installed;
    std::call_once(installed, [] { previous = qInstallMessageHandler(Handle); });
}

}  // namespace forms
