#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

#include "forms/accessible_form.h"
#include "forms/form.h"
#include "forms/toolkit.h"

class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QWidget;

namespace forms {

class FormWidget;
class QtToolkit;

// A form as a frameless tool window: no frame, title bar or taskbar entry. The areas are
// hit-tested by the form itself; the labels are real QLabels, so their text stays readable to
// assistive technology and tests, painted at the picture's line pitch and transparent to the
// mouse.
class QtForm final : public Form {
public:
    QtForm(QtToolkit& toolkit, const FormLayout& layout, FormEvents& events);
    QtForm(const QtForm&) = delete;
    QtForm& operator=(const QtForm&) = delete;
    ~QtForm() override;

    void Load() override;
    void Show() override;
    void Unload() override;
    bool IsLoaded() const override;
    void SetLabelText(int label, const std::string& text) override;
    void AnnounceTexts() override;
    std::optional<Press> ClickPress() const override { return clickPress_; }
    TwipsRect Bounds() const override;
    void MoveTo(TwipsPoint topLeft) override;
    std::optional<TwipsPoint> PlacedAt() const override;

    // Where on the screen the last press on an area landed, in Qt's logical pixels: the press
    // being handled, while a handler of it runs.
    QPoint PressPoint() const { return lastPressGlobal_; }

    // The window, until the form unloads.
    QWidget* Widget() const;

    // A screen reader's running started or ended (or not yet known when shown): the window is
    // kept off the taskbar and the pager only while none runs, since a keyboard user reaches
    // again, by the window manager's Alt+Tab, only a window that lists there.
    void FollowScreenReader(bool runs);

private:
    friend class FormWidget;

    struct PixelArea {
        int id;
        QRect bounds;
        Pointer pointer;
    };
    struct LabelWidget {
        int id;
        LabelFit fit;
        QLabel* label;
    };

    void OnPaint(QWidget& widget);
    void OnPress(Qt::MouseButton button, QPoint at, QPoint global);
    void OnRelease(Qt::MouseButton button, QPoint at);
    void OnMove(QPoint at);
    void OnCloseRequest();
    void OnAccessiblePress(int area);
    void OnDragOver(QDragMoveEvent& event);
    void OnDrop(QDropEvent& event);

    const PixelArea* AreaAt(QPoint at) const;
    // A left press at `global` (Qt's logical pixels on the screen), now.
    Press PressAt(QPoint global) const;
    // The skin's size, areas and labels: at the picture's scale, in logical pixels.
    static int ToLayoutPixels(int twips);
    static QRect ToLayoutPixels(const TwipsRect& rect);

    QtToolkit& toolkit_;
    FormEvents& events_;
    ScreenMetrics screen_;
    AccessibleForm accessible_;  // what a screen reader is told of the window
    QPointer<FormWidget> widget_;
    QPixmap background_;
    QColor fill_;  // where the client reaches past the picture
    QFont font_;
    int linePitch_ = 19;
    std::vector<PixelArea> areas_;
    std::vector<LabelWidget> labels_;
    std::optional<int> pressedArea_;  // the area a left press began on, until release
    QPoint lastPressGlobal_;
    std::optional<Press> clickPress_;
    QElapsedTimer shown_;  // since the form was shown
    bool iconPending_ = false;
    bool loaded_ = false;
    bool unloading_ = false;  // from the start of Unload
    bool unloaded_ = false;   // once the unload handler has run: the window is going
};

// The window behind a form of this backend, or nothing once it has unloaded.
QWidget* WidgetOf(const Form& form);
// Where the press being handled landed on a form of this backend; nothing once it has unloaded.
std::optional<QPoint> PressPointOf(const Form& form);

}  // namespace forms
