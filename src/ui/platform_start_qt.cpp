#include "ui/platform_start_qt.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt's handler, which this one hands every message to. A plain function is all Qt takes, so
// what it calls on lives here.
QtMessageHandler qtHandler = nullptr;

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    qtHandler(type, context, message);
    // While the runtime starts, the one fatal failure is that no platform could be reached.
    if (type != QtFatalMsg) return;
    std::fprintf(stderr, "velmora: no display could be reached (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                 qEnvironmentVariable("DISPLAY").toLocal8Bit().constData(),
                 qEnvironmentVariable("WAYLAND_DISPLAY").toLocal8Bit().constData());
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() { qtHandler = qInstallMessageHandler(OnMessage); }

PlatformStartGuard::~PlatformStartGuard() { qInstallMessageHandler(qtHandler); }
