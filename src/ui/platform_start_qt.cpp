#include "ui/platform_start_qt.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What Qt said while its runtime started, held back until it is known whether it started.
struct HeldBackMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// Qt's handler, which this one hands the messages on to, and what it holds back meanwhile. A
// plain function is all Qt takes, so what it works on lives here.
QtMessageHandler qtHandler = nullptr;
std::vector<HeldBackMessage>* heldBack = nullptr;

// Qt's plugin loader has the last word on each platform that failed ("Could not load the Qt
// platform plugin ..."), under this category.
constexpr const char* kPluginCategory = "qt.qpa.plugin";

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // While the runtime starts, the one fatal failure is that no platform could be reached:
    // what Qt said of each, and its advice to reinstall, would only mislead.
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "velmora: no display could be reached (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                     qEnvironmentVariable("DISPLAY").toLocal8Bit().constData(),
                     qEnvironmentVariable("WAYLAND_DISPLAY").toLocal8Bit().constData());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    heldBack->push_back({type, QByteArray(context.category ? context.category : ""), message});
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() {
    heldBack = new std::vector<HeldBackMessage>;
    qtHandler = qInstallMessageHandler(OnMessage);
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(qtHandler);
    // A platform came up. Whatever was said up to the plugin loader's last word on a failed
    // one was said of platforms given up on.
    std::size_t from = 0;
    for (std::size_t i = 0; i < heldBack->size(); ++i)
        if ((*heldBack)[i].category == kPluginCategory) from = i + 1;
    for (std::size_t i = from; i < heldBack->size(); ++i) {
        const HeldBackMessage& message = (*heldBack)[i];
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qtHandler(message.type, context, message.text);
    }
    delete heldBack;
    heldBack = nullptr;
}
