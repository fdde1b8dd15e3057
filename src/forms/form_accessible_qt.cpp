#include "forms/form_accessible_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace forms {

namespace {

QAccessible::Role QtRole(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return QAccessible::Window;
        case AccessibleRole::Dialog:
            return QAccessible::Dialog;
        case AccessibleRole::PushButton:
            return QAccessible::Button;
        case AccessibleRole::StaticText:
            return QAccessible::StaticText;
    }
    return QAccessible::NoRole;
}

// A cross-cast, since AccessibleFormWindow is no QObject: it gives null for a null object and for
// a widget that is not a form. It also gives null once the destruction of a form window has got as
// far as its QWidget base.
AccessibleFormWindow* FormWindowOf(QObject* object) {
    return dynamic_cast<AccessibleFormWindow*>(object);
}

// The window's texts, each under its caption, in the order a reader meets them.
QString TextsInWords(const AccessibleForm& form) {
    // Two fields named "A: 1" and "B: 2" become "A: 1. B: 2"; buttons are left out.
    QStringList lines;
    for (const AccessibleChild& child : form.Children())
        if (child.role == AccessibleRole::StaticText) lines << QString::fromStdString(child.name);
    return lines.join(QStringLiteral(". "));
}

// An object of a form's window that has no widget and no children of its own, valid while
// the form's window lives.
class WidgetlessLeaf : public QAccessibleInterface {
public:
    explicit WidgetlessLeaf(QWidget* window) : window_(window) {}

    bool isValid() const override { return Form() != nullptr; }
    // There is no QObject behind a leaf, so Qt can reach it only by the id it gets on
    // registration.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Looked up afresh on each call, because an assistive client may still hold the leaf when the
    // window is gone. Callers must expect null.
    AccessibleFormWindow* Form() const { return window_ ? FormWindowOf(window_.data()) : nullptr; }

    // Becomes null by itself when the widget is destroyed, which is what makes a late query
    // harmless.
    QPointer<QWidget> window_;
};

// One button or field of a form.
class ChildAccessible final : public WidgetlessLeaf, public QAccessibleActionInterface {
public:
    // `parent` is kept as a plain pointer. That holds because the window's interface deletes its
    // leaves in its own destructor, so no leaf outlives it.
    ChildAccessible(QWidget* window, QAccessibleInterface* parent, std::size_t index)
        : WidgetlessLeaf(window), parent_(parent), index_(index) {}

    QAccessibleInterface* parent() const override { return parent_; }

    QString text(QAccessible::Text kind) const override {
        const AccessibleChild* child = Child();
        if (!child) return {};
        if (kind == QAccessible::Name) return QString::fromStdString(child->name);
        if (kind == QAccessible::Value) return QString::fromStdString(child->value);
        return {};
    }

    QRect rect() const override {
        const AccessibleChild* child = Child();
        if (!child) return {};
        // Form() needs no check of its own here: Child() returns non-null only when the form was
        // found.
        const QRect local = Form()->AccessiblePixels(child->bounds);
        // The model's rectangle is relative to the window, while Qt expects screen coordinates.
        // Only the corner is moved; the size stays the same.
        return {window_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override {
        const AccessibleChild* child = Child();
        return child ? QtRole(child->role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!window_ || !window_->isVisible()) state.invisible = true;
        if (role() == QAccessible::StaticText) state.readOnly = true;
        // Under a modal dialog or error box a press does nothing, as a click does nothing.
        if (role() == QAccessible::Button && QApplication::activeModalWidget())
            state.disabled = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is a second base at another address than `this`,
        // and the caller turns the void pointer straight back into that type. Static texts get
        // null, so they offer no press.
        if (type == QAccessible::ActionInterface && role() == QAccessible::Button)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        const AccessibleChild* child = Child();
        // A static text has area -1 and is ignored here even if an action is requested of it.
        if (child && child->area >= 0 && action == pressAction()) Form()->PressArea(child->area);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The one way from a leaf to its data, giving null when the window is gone or the index is
    // past the end. The pointer leads into the model's own vector, so use it at once and don't
    // store it.
    const AccessibleChild* Child() const {
        const AccessibleFormWindow* form = Form();
        if (!form || index_ >= form->Accessible().Children().size()) return nullptr;
        return &form->Accessible().Children()[index_];
    }

    QAccessibleInterface* parent_;
    std::size_t index_;
};

// The window's texts as a notification, which a screen reader presents unasked when it shows
// (Orca 43 presents no change of a name or description that Qt 6.4 reports). It is no child of
// the window: a reader's review, hit tests and the mouse never meet it.
class TextsNotice final : public WidgetlessLeaf {
public:
    explicit TextsNotice(QWidget* window) : WidgetlessLeaf(window) {}

    QAccessibleInterface* parent() const override {
        // The link goes one way: the notice names the window as its parent, but the window's child
        // list and childAt leave the notice out.
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        // The words are put together when the reader asks for the name, so they include changes
        // made after the notice was scheduled.
        const AccessibleFormWindow* form = Form();
        return form && kind == QAccessible::Name ? TextsInWords(form->Accessible()) : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

// The form's window: named and described by its model, its children the model's, not the
// label widgets that draw the texts.
class FormAccessible final : public QAccessibleWidget {
public:
    FormAccessible(QWidget* window, const AccessibleForm& form)
        : QAccessibleWidget(window, QtRole(form.Role())) {
        // Registered with Qt, which hands them out by id; they go when the window does.
        for (std::size_t index = 0; index < form.Children().size(); ++index) {
            // Registration hands ownership to Qt, and the id is what is kept. Ids are stored in
            // model order, so position n in `children_` is child n of the model; child(),
            // childAt() and the name notification rely on that.
            auto* child = new ChildAccessible(window, this, index);
            children_.push_back(QAccessible::registerAccessibleInterface(child));
        }
        notice_ = QAccessible::registerAccessibleInterface(new TextsNotice(window));
    }
    ~FormAccessible() override {
        // Deleting by id removes the entry from Qt's registry and destroys the interface. These
        // leaves have no QObject whose end would make Qt do so.
        for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
        QAccessible::deleteAccessibleInterface(notice_);
    }

    QAccessibleInterface* Notice() const { return QAccessible::accessibleInterface(notice_); }

    QString text(QAccessible::Text kind) const override {
        const AccessibleFormWindow* form = FormWindowOf(object());
        if (!form) return {};
        if (kind == QAccessible::Name) return QString::fromStdString(form->Accessible().Name());
        if (kind == QAccessible::Description)
            return QString::fromStdString(form->Accessible().Description());
        return {};
    }

    int childCount() const override { return static_cast<int>(children_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t index = 0; index < children_.size(); ++index)
            if (QAccessible::accessibleInterface(children_[index]) == child)
                return static_cast<int>(index);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const AccessibleFormWindow* form = FormWindowOf(object());
        if (!form) return nullptr;
        // Qt passes screen coordinates, so the point is first mapped into the window. The model
        // then picks the child, with a button winning over a label line beneath it.
        const std::optional<std::size_t> found =
            form->AccessibleChildAt(widget()->mapFromGlobal(QPoint(x, y)));
        return found ? child(static_cast<int>(*found)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

private:
    std::vector<QAccessible::Id> children_;
    QAccessible::Id notice_ = 0;
};

// Qt offers each new object to the installed factories. The class name is ignored and the cast
// decides; null leaves the object, such as an ordinary widget, to Qt's other factories.
QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    AccessibleFormWindow* form = FormWindowOf(object);
    if (!widget || !form) return nullptr;
    return new FormAccessible(widget, form->Accessible());
}

}  // namespace

void InstallAccessibleForms() { QAccessible::installFactory(FormAccessibleFactory); }

void NotifyAccessibleNameChanged(QWidget& window, std::size_t child) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&window);
    // `child` is an index into the model's children, as SetLabelText returns it. An index out of
    // range yields null and nothing is sent.
    QAccessibleInterface* changed = form ? form->child(static_cast<int>(child)) : nullptr;
    if (!changed) return;
    QAccessibleEvent event(changed, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void AnnounceWindowTexts(QWidget& window) {
    if (!QAccessible::isActive()) return;
    // A moment later: the screen reader first says where the focus went (back from an error box or
    // the dialog), which would cut the texts off; a second announcement meanwhile makes one.
    constexpr int kSettleMs = 300;
    const QString name = QStringLiteral("velmora-announce-texts");
    auto* timer = window.findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(&window);
        timer->setObjectName(name);
        timer->setSingleShot(true);
        timer->setInterval(kSettleMs);
        QObject::connect(timer, &QTimer::timeout, &window, [&window, timer] {
            // A box that came up meanwhile has the screen reader's attention: the texts wait for
            // it.
            if (QApplication::activeModalWidget()) {
                timer->start();
                return;
            }
            auto* form =
                dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(&window));
            QAccessibleInterface* notice = form ? form->Notice() : nullptr;
            if (!notice) return;
            QAccessibleEvent event(notice, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&event);
        });
    }
    timer->start();
}

}  // namespace forms
