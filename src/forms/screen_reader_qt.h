#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace forms {

// Whether a screen reader runs, as the desktop says it to every program: the property
// ScreenReaderEnabled of org.a11y.Status on the session's accessibility bus launcher
// (org.a11y.Bus), which follows the desktop's "screen reader" setting. Read once when made,
// then followed; `changed` hears each change.
class ScreenReaderStatus final : public QObject {
    Q_OBJECT

public:
    explicit ScreenReaderStatus(std::function<void(bool runs)> changed);

    bool Runs() const { return runs_; }

private slots:
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    std::function<void(bool)> changed_;
    bool runs_ = false;
};

}  // namespace forms
