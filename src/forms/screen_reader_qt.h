#pragma once

#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace forms {

// Whether a screen reader runs, as the desktop says it to every program: the property
// ScreenReaderEnabled of org.a11y.Status on the session's accessibility bus launcher
// (org.a11y.Bus), which follows the desktop's "screen reader" setting. Read once when made,
// then followed; `changed` hears each change.
class ScreenReaderStatus final : public QObject {
    Q_OBJECT

public:
    explicit ScreenReaderStatus(std::function<void(bool runs)> changed);

    // Waits for the answer to the first question, if it has not come yet.
    bool Runs();

private slots:
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    std::function<void(bool)> changed_;
    // The question asked when made, until its answer is taken.
    std::optional<QDBusPendingCall> asked_;
    bool runs_ = false;
};

}  // namespace forms
