#include "ui/file_picker_portal_qt.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDialog>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "common/folder_path.h"
#include "forms/activation_qt.h"
#include "forms/dropped_files_qt.h"
#include "forms/form_qt.h"
#include "forms/x11_window_qt.h"
#include "ui/file_filter.h"
#include "ui/folder_listing.h"

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One glob or MIME type of a filter, as the portal takes it: (0, "*.[bB][iI][nN]").
struct PortalPattern {
    uint kind = 0;  // 0: a glob, 1: a MIME type
    QString pattern;
};

// A filter as the portal takes it: its name and its patterns, (sa(us)).
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};

}  // namespace

Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const PortalPattern& pattern) {
    out.beginStructure();
    out << pattern.kind << pattern.pattern;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalPattern& pattern) {
    in.beginStructure();
    in >> pattern.kind >> pattern.pattern;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter) {
    out.beginStructure();
    out << filter.name << filter.patterns;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter) {
    in.beginStructure();
    in >> filter.name >> filter.patterns;
    in.endStructure();
    return in;
}

// The request's filters as the portal's, each pattern as a glob that matches as Windows does.
QList<PortalFilter> PortalFilters(const std::string& filter) {
    QList<PortalFilter> filters;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        PortalFilter portal{QString::fromStdString(entry.description), {}};
        for (const std::string& pattern : NamePatterns(entry.pattern))
            portal.patterns.push_back({0, QString::fromStdString(CaseBlindGlob(pattern))});
        filters.push_back(portal);
    }
    return filters;
}

// The window the chooser is to be modal to, as the portal names it: "x11:" and the X window in
// hexadecimal. Qt 6.4 has no way to export a Wayland surface to another client, so there the
// chooser has no parent and is only modal by the portal's own "modal".
QString ParentWindow(QWidget* owner) {
    if (!owner || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return QStringLiteral("x11:%1").arg(owner->window()->winId(), 0, 16);
}

// The bus name of this connection as the portal writes it into a request's path: ":1.42"
// becomes "1_42".
QString SenderPart(const QDBusConnection& bus) {
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

}  // namespace

// The wait for the portal's answer: a dialog that is never on the screen but is modal, so that
// the window it belongs to takes no click, key, drop or screen reader's press while the
// desktop's chooser is up, as under the program's own dialog.
class PortalWait final : public QDialog {
    Q_OBJECT

public:
    explicit PortalWait(QWidget* owner) : QDialog(owner) {
        setAttribute(Qt::WA_DontShowOnScreen);
        setModal(true);
        setWindowTitle(QStringLiteral("Open File"));
    }

    PortalFilePicker::Outcome outcome = PortalFilePicker::Outcome::NoPortal;
    bool silent = false;  // the portal did not answer in time
    QStringList uris;

    void Finish(PortalFilePicker::Outcome how) {
        outcome = how;
        done(0);
    }

public slots:
    // org.freedesktop.portal.Request.Response: 0 a choice, 1 cancelled, 2 ended otherwise (a
    // closed chooser, Escape).
    void Response(uint code, const QVariantMap& results) {
        uris = results.value(QStringLiteral("uris")).toStringList();
        Finish(code == 0 ? PortalFilePicker::Outcome::Chosen
                         : PortalFilePicker::Outcome::Cancelled);
    }
};

PortalFilePicker::PortalFilePicker(FilePicker& fallback, std::optional<QDBusConnection> bus,
                                   std::chrono::milliseconds answerWait)
    : fallback_(fallback), bus_(std::move(bus)), answerWait_(answerWait) {
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

std::optional<OpenFileChoice> PortalFilePicker::Pick(const OpenFileRequest& request) {
    std::optional<OpenFileChoice> choice;
    if (AskPortal(request, choice) == Outcome::NoPortal) return fallback_.Pick(request);
    return choice;
}

PortalFilePicker::Outcome PortalFilePicker::AskPortal(const OpenFileRequest& request,
                                                      std::optional<OpenFileChoice>& choice) {
    if (portalSilent_) return Outcome::NoPortal;
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    QDBusConnection& bus = *bus_;
    if (!bus.isConnected()) return Outcome::NoPortal;

    QWidget* owner = request.owner ? forms::WidgetOf(*request.owner) : nullptr;
    const forms::FocusReturn focus(owner);
    PortalWait wait(owner);
    // Made now, so that the X window exists whose handle the portal is given.
    const QString parent = ParentWindow(owner);

    // The portal answers on a request object whose path follows from this connection's name and
    // a token of our own: listened to before the call, so no answer can come first.
    const QString token = QStringLiteral("velmora%1").arg(++requests_);
    QString requestPath =
        QStringLiteral("%1/request/%2/%3").arg(kPortalPath, SenderPart(bus), token);
    const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
    const auto listen = [&](const QString& path) {
        return bus.connect(kPortal, path, requestInterface, QStringLiteral("Response"), &wait,
                           SLOT(Response(uint, QVariantMap)));
    };
    listen(requestPath);

    // A portal that goes away while its chooser is up leaves the choice to the program.
    QDBusServiceWatcher gone(kPortal, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &wait,
                     [&wait] { wait.Finish(Outcome::NoPortal); });

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("multiple"), false);
    const QList<PortalFilter> filters = PortalFilters(request.filter);
    if (!filters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.front()));
    }
    // The folder's bytes, ending in a zero byte as the portal wants them.
    const std::string folder = AbsoluteFolder(request.initialFolder, HomeFolder());
    options.insert(QStringLiteral("current_folder"),
                   QByteArray(folder.c_str(), static_cast<qsizetype>(folder.size() + 1)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
        QStringLiteral("OpenFile"));
    call << parent << QString::fromStdString(request.title) << options;
    const bool running = bus.interface() && bus.interface()->isServiceRegistered(kPortal).value();
    const std::chrono::milliseconds callWait =
        running ? answerWait_ : std::max(answerWait_, kStartWait);
    QDBusPendingCallWatcher answer(bus.asyncCall(call, static_cast<int>(callWait.count())));
    QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &wait, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = answer;
        if (reply.isError()) {
            wait.silent = reply.error().type() == QDBusError::NoReply ||
                          reply.error().type() == QDBusError::Timeout;
            wait.Finish(Outcome::NoPortal);
            return;
        }
        // A portal older than handle_token answers on a path of its own choosing.
        if (reply.value().path() != requestPath) {
            bus.disconnect(kPortal, requestPath, requestInterface, QStringLiteral("Response"),
                           &wait, SLOT(Response(uint, QVariantMap)));
            requestPath = reply.value().path();
            listen(requestPath);
        }
    });

    wait.exec();
    // The chooser was another program's window: the focus comes back as after the user's last
    // key there.
    if (owner) forms::X11ActivateAfterAnotherProgram(*owner->window());
    bus.disconnect(kPortal, requestPath, requestInterface, QStringLiteral("Response"), &wait,
                   SLOT(Response(uint, QVariantMap)));
    if (wait.silent) {
        // Should it wake, its chooser is closed before it shows: the close comes after the call.
        portalSilent_ = true;
        bus.call(QDBusMessage::createMethodCall(kPortal, requestPath, requestInterface,
                                                QStringLiteral("Close")),
                 QDBus::NoBlock);
    }
    if (wait.outcome != Outcome::Chosen) return wait.outcome;

    // One file was asked for; a choice that names no local file cannot be read.
    const std::optional<std::string> path =
        wait.uris.isEmpty() ? std::nullopt : forms::LocalFilePath(QUrl(wait.uris.front()));
    if (!path || path->empty()) return Outcome::Cancelled;
    choice = OpenFileChoice{*path, FileNameOf(*path)};
    return Outcome::Chosen;
}

#include "file_picker_portal_qt.moc"
