#include "forms/screen_reader_qt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace forms {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A launcher that does not answer by then has said nothing: the start waits no longer.
constexpr int kReadTimeoutMs = 250;

}  // namespace

ScreenReaderStatus::ScreenReaderStatus(std::function<void(bool)> changed)
    : changed_(std::move(changed)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Followed before it is read, so that a change in between is not lost. Heard from whoever
    // sends it on the launcher's path: naming the launcher would cost the start a round trip
    // to the bus to learn who it is.
    bus.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));

    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kStatus << kProperty;
    // Where no launcher runs nobody has turned a reader on; none is started to be asked.
    get.setAutoStartService(false);
    // Answered while the first window is made: the start waits for the round trip only if the
    // window is ready before the answer.
    asked_ = bus.asyncCall(get, kReadTimeoutMs);
}

bool ScreenReaderStatus::Runs() {
    if (asked_) {
        asked_->waitForFinished();
        const QDBusMessage reply = asked_->reply();
        asked_.reset();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            runs_ = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    }
    return runs_;
}

void ScreenReaderStatus::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList&) {
    if (interface != kStatus || !changed.contains(kProperty)) return;
    // A change says more than the first answer, whenever that comes.
    asked_.reset();
    const bool runs = changed.value(kProperty).toBool();
    if (runs == runs_) return;
    runs_ = runs;
    if (changed_) changed_(runs_);
}

}  // namespace forms
