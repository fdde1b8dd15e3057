/*
 * Starts a private dbus-daemon and puts a scripted file chooser portal on it, so that a test can
 * see what the program asks and decide what it gets back. A test connects the portal and the
 * program to the same PrivateBus under different names. An OpenFile call is recorded first, then
 * whileAsked runs, then the script decides on the answer. FiltersOf and CurrentFilterOf unpack the
 * nested D-Bus values of the recorded options.
 */
#include "fake_portal.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QThread>
#include <QTimer>

PrivateBus::PrivateBus() {
    if (!folder_.isValid()) return;
    address_ = QStringLiteral("unix:path=") + folder_.filePath(QStringLiteral("bus"));
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--address=") + address_});
    if (!daemon_.waitForStarted(5000)) return;
    // A started process does not yet listen on its socket, so the bus is probed up to 100 times,
    // 50 ms apart: about five seconds of waiting at most. The probe is dropped each round because
    // connectToBus would hand back the existing connection of that name.
    for (int i = 0; i < 100 && !running_; ++i) {
        QDBusConnection probe =
            QDBusConnection::connectToBus(address_, QStringLiteral("velmora-probe"));
        running_ = probe.isConnected();
        QDBusConnection::disconnectFromBus(QStringLiteral("velmora-probe"));
        if (!running_) QThread::msleep(50);
    }
}

// Connections are closed by name before the daemon is stopped, so none of them outlives its bus.
PrivateBus::~PrivateBus() {
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished(5000);
}

// The name is noted for the destructor. Two parties need two names, as the same name gives the
// same connection.
QDBusConnection PrivateBus::Connect(const QString& name) const {
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

namespace {

const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");

}  // namespace

FakePortal::FakePortal(QDBusConnection connection, PortalScript script)
    : connection_(connection), script_(std::move(script)) {
    // The object is registered before the service name, so a caller who finds the name also finds
    // the object.
    registered_ = connection_.registerVirtualObject(kDesktopPath, this) &&
                  connection_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakePortal::~FakePortal() {
    connection_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    connection_.unregisterObject(kDesktopPath);
}

QString FakePortal::introspect(const QString&) const { return {}; }

// Returning false makes QtDBus answer with an error, which is right for a call that is not
// OpenFile with its three arguments; true means that the reply is taken care of here.
bool FakePortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != QLatin1String("org.freedesktop.portal.FileChooser") ||
        message.member() != QLatin1String("OpenFile") || message.arguments().size() != 3)
        return false;
    const QList<QVariant> arguments = message.arguments();
    call =
        Call{arguments[0].toString(), arguments[1].toString(),
             qdbus_cast<QVariantMap>(arguments[2]), QApplication::activeModalWidget() != nullptr};
    if (whileAsked) whileAsked();
    // Handled but unanswered: the caller is left to its own timeout.
    if (script_.kind == PortalScript::Silent) return true;
    if (script_.kind == PortalScript::Fail) {
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no chooser")));
        return true;
    }
    // The request path is made from the caller's unique name and its token: ":1.42" with token "t"
    // gives "/org/freedesktop/portal/desktop/request/1_42/t".
    QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("%1/request/%2/%3")
                             .arg(kDesktopPath, sender,
                                  call->options.value(QStringLiteral("handle_token")).toString());
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    // Copies for the timer, which fires after this call has returned and must not rely on the
    // portal object.
    const PortalScript script = script_;
    QDBusConnection bus = connection;
    // The answer comes later, as from a chooser the user works.
    QTimer::singleShot(100, [bus, path, script]() mutable {
        if (script.kind == PortalScript::Vanish) {
            bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            return;
        }
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        results.insert(QStringLiteral("uris"), script.uris);
        response << script.code << results;
        bus.send(response);
    });
    return true;
}

namespace {

// One filter, (sa(us)): its name and its patterns.
QPair<QString, QStringList> FilterOf(const QDBusArgument& argument) {
    QPair<QString, QStringList> filter;
    argument.beginStructure();
    argument >> filter.first;
    argument.beginArray();
    while (!argument.atEnd()) {
        // The kind is read to get to the pattern behind it, then dropped.
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        filter.second << pattern;
    }
    argument.endArray();
    argument.endStructure();
    return filter;
}

}  // namespace

QList<QPair<QString, QStringList>> FiltersOf(const QVariantMap& options) {
    QList<QPair<QString, QStringList>> filters;
    const QVariant value = options.value(QStringLiteral("filters"));
    // Nested D-Bus values arrive still packed as a QDBusArgument. A missing option fails this
    // check and gives an empty list.
    if (!value.canConvert<QDBusArgument>()) return filters;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) filters << FilterOf(argument);
    argument.endArray();
    return filters;
}

QString CurrentFilterOf(const QVariantMap& options) {
    const QVariant value = options.value(QStringLiteral("current_filter"));
    if (!value.canConvert<QDBusArgument>()) return {};
    return FilterOf(value.value<QDBusArgument>()).first;
}
