#include "ui/dialog_accessible_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace {

const char* const kValueAsText = "velmora-value-as-text";

// A combo box with no children of its own to the screen reader (its list is a window of its own
// while open) and its current text as its text and value.
class ComboBoxWithText final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxWithText(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text: read only, no selection, no caret worth telling.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        return Box()->currentText().mid(start, end < 0 ? -1 : end - start);
    }
    int characterCount() const override { return static_cast<int>(Box()->currentText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }
};

QAccessibleInterface* DialogAccessibleFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (box && box->property(kValueAsText).toBool()) return new ComboBoxWithText(box);
    return nullptr;
}

// Tells, once the list has taken the focus and said so, of the row that has it.
class CurrentRowOnFocus final : public QObject {
public:
    explicit CurrentRowOnFocus(QAbstractItemView& list) : QObject(&list), list_(&list) {
        list.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { SayCurrentRow(); });
        return false;
    }

private:
    void SayCurrentRow() {
        if (!list_ || !list_->hasFocus() || !QAccessible::isActive()) return;
        const QModelIndex current = list_->currentIndex();
        if (!current.isValid()) return;
        // A tree's cells come after its header's, a row of cells per row; a list's rows are its
        // children.
        const auto* tree = qobject_cast<const QTreeView*>(list_.data());
        const int child = tree ? (current.row() + (tree->isHeaderHidden() ? 0 : 1)) *
                                         list_->model()->columnCount() +
                                     current.column()
                               : current.row();
        QAccessibleEvent event(list_, QAccessible::Focus);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }

    QPointer<QAbstractItemView> list_;
};

}  // namespace

void ReadValueAsText(QComboBox& box) {
    // Qt keeps one factory once, however often it is installed.
    QAccessible::installFactory(DialogAccessibleFactory);
    box.setProperty(kValueAsText, true);
}

void SayCurrentRowOnFocus(QAbstractItemView& list) { new CurrentRowOnFocus(list); }
