#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <optional>

// A session bus of the test's own (a dbus-daemon in a temporary folder), so that nothing of a
// desktop the tests may run in answers on it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Running() const { return running_; }
    // A new connection to the bus, named `name` within this process.
    QDBusConnection Connect(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    bool running_ = false;
    mutable QStringList connections_;
};

// What a FileChooser portal does with an OpenFile call, as a test scripts it: answer with a
// response code and URIs, answer with an error, keep silent, or hand out the request and leave
// the bus before any response.
struct PortalScript {
    enum Kind { Respond, Fail, Silent, Vanish } kind = Respond;
    uint code = 0;
    QStringList uris;
};

// org.freedesktop.portal.Desktop with its FileChooser, on a connection of its own: records
// each OpenFile call (parent window, title, options) and answers as scripted.
class FakePortal final : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection connection, PortalScript script);
    ~FakePortal() override;

    bool Registered() const { return registered_; }

    struct Call {
        QString parent;
        QString title;
        QVariantMap options;
        bool ownerBlocked = false;  // whether a modal widget was up when the call came
    };
    std::optional<Call> call;
    // Run when the call comes, before the portal answers: what the user does meanwhile.
    std::function<void()> whileAsked;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection connection_;
    PortalScript script_;
    bool registered_ = false;
};

// The filters option of a call as (name, patterns) pairs, and current_filter's name.
QList<QPair<QString, QStringList>> FiltersOf(const QVariantMap& options);
QString CurrentFilterOf(const QVariantMap& options);
