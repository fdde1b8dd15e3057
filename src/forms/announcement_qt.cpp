#include "forms/announcement_qt.h"

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace forms {

namespace {

// The object that keeps a window's notification registered with Qt while the window lives.
class AnnouncementHolder final : public QObject {
public:
    explicit AnnouncementHolder(QWidget* window);
    ~AnnouncementHolder() override;

    QString text;
    QAccessible::Id id = 0;
};

// A notification with the holder's text, under the window's own interface.
class AnnouncementAccessible final : public QAccessibleInterface {
public:
    AnnouncementAccessible(QWidget* window, AnnouncementHolder* holder)
        : window_(window), holder_(holder) {}

    bool isValid() const override { return window_ && holder_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return holder_ && kind == QAccessible::Name ? holder_->text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<QWidget> window_;
    QPointer<AnnouncementHolder> holder_;
};

AnnouncementHolder::AnnouncementHolder(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("velmora-announcement"));
    id = QAccessible::registerAccessibleInterface(new AnnouncementAccessible(window, this));
}

AnnouncementHolder::~AnnouncementHolder() { QAccessible::deleteAccessibleInterface(id); }

}  // namespace

void Announce(QWidget& window, const QString& text) {
    if (!QAccessible::isActive()) return;
    auto* holder = dynamic_cast<AnnouncementHolder*>(window.findChild<QObject*>(
        QStringLiteral("velmora-announcement"), Qt::FindDirectChildrenOnly));
    if (!holder) holder = new AnnouncementHolder(&window);
    holder->text = text;
    QAccessibleEvent event(QAccessible::accessibleInterface(holder->id), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

}  // namespace forms
