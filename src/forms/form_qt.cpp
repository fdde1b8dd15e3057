#include "forms/form_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "forms/activation_qt.h"
#include "forms/dropped_files_qt.h"
#include "forms/form_accessible_qt.h"
#include "forms/pitched_label_qt.h"
#include "forms/screen_units.h"
#include "forms/toolkit_qt.h"
#include "forms/wayland_window_qt.h"
#include "forms/x11_place_qt.h"
#include "forms/x11_window_qt.h"

namespace forms {

namespace {

QString PicturePath(Picture picture) {
    switch (picture) {
        case Picture::MainBackground:
            return QStringLiteral(":/velmora/main.bmp");
        case Picture::AboutBackground:
            return QStringLiteral(":/velmora/about.bmp");
    }
    return {};
}

// The labels' font; where the face is missing, the desktop's monospace font, so that the
// columns of the report stay as the picture's captions expect them. The font is matched
// when first drawn, not here: matching is most of what a window costs before it shows. Its
// size is its em in the picture's pixels, which Qt scales with the rest of the window.
QFont LabelFont(const Font& wanted, int pixels) {
    QFont font;
    font.setFamilies({QString::fromStdString(wanted.face), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

// The window itself: hands its events to the form, and tells screen readers what it holds.
class FormWidget final : public QWidget, public AccessibleFormWindow {
public:
    explicit FormWidget(QtForm& form)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), form_(form) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    const AccessibleForm& Accessible() const override { return form_.accessible_; }
    QRect AccessiblePixels(const TwipsRect& rect) const override {
        return form_.ToLayoutPixels(rect);
    }
    std::optional<std::size_t> AccessibleChildAt(QPoint inWindow) const override {
        return form_.accessible_.ChildAt(
            {inWindow.x() * kPictureTwipsPerPixel, inWindow.y() * kPictureTwipsPerPixel});
    }
    void PressArea(int area) override { form_.OnAccessiblePress(area); }

    X11Place& Place() { return place_; }

protected:
    void paintEvent(QPaintEvent*) override { form_.OnPaint(*this); }
    void mousePressEvent(QMouseEvent* event) override {
        form_.OnPress(event->button(), event->position().toPoint(),
                      event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        form_.OnRelease(event->button(), event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override { form_.OnMove(event->position().toPoint()); }
    void dragEnterEvent(QDragEnterEvent* event) override { form_.OnDragOver(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { form_.OnDragOver(*event); }
    void dropEvent(QDropEvent* event) override { form_.OnDrop(*event); }
    void closeEvent(QCloseEvent* event) override {
        // The form decides: it unloads, which stores its place, then goes.
        event->ignore();
        form_.OnCloseRequest();
    }

private:
    QtForm& form_;
    X11Place place_{*this};
};

QtForm::QtForm(QtToolkit& toolkit, const FormLayout& layout, FormEvents& events)
    : toolkit_(toolkit), events_(events), screen_(toolkit.Screen()), accessible_(layout) {
    InstallAccessibleForms();
    background_.load(PicturePath(layout.background));
    // Where the window reaches past its picture it continues the picture's bottom edge. One
    // pixel is copied out, not the whole picture.
    if (!background_.isNull())
        fill_ = background_.copy(0, background_.height() - 1, 1, 1).toImage().pixelColor(0, 0);

    // The skin is laid out at its picture's scale; Qt takes it to the screen's device pixels.
    linePitch_ = PointsToPixels(layout.labelFont.points, kPictureDotsPerInch);
    font_ = LabelFont(layout.labelFont, linePitch_);

    widget_ = new FormWidget(*this);
    widget_->setWindowTitle(QString::fromStdString(layout.caption));
    widget_->setFixedSize(ToLayoutPixels(layout.clientWidth), ToLayoutPixels(layout.clientHeight));
    iconPending_ = layout.applicationIcon;
    // The labels take no drops of their own, so a drop on them lands on the window.
    widget_->setAcceptDrops(layout.acceptsDroppedFiles);
    toolkit_.WindowCreated(*this);

    for (const ImageArea& area : layout.areas)
        areas_.push_back({area.id, ToLayoutPixels(area.bounds), area.pointer});
    const int clientWidth = ToLayoutPixels(layout.clientWidth);
    for (const Label& label : layout.labels) {
        const int lineEnd = label.lineEnd > 0 ? ToLayoutPixels(label.lineEnd) : clientWidth;
        auto* widget = new PitchedLabel(QString::fromStdString(label.text), linePitch_,
                                        lineEnd - ToLayoutPixels(label.bounds).x(), widget_);
        widget->setObjectName(QStringLiteral("label%1").arg(label.id));
        widget->setFont(font_);
        widget->setGeometry(ToLayoutPixels(label.bounds));
        // The mouse goes through to the areas and the drag surface below.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        labels_.push_back({label.id, label.fit, widget});
    }
}

QtForm::~QtForm() {
    // An unloaded window may still wait for its deferred deletion; it goes now either way.
    const bool live = widget_ && !unloaded_;
    delete widget_.data();
    if (live) toolkit_.WindowDestroyed(*this);
}

QWidget* QtForm::Widget() const { return unloaded_ ? nullptr : widget_.data(); }

void QtForm::Load() {
    if (!widget_ || loaded_) return;
    loaded_ = true;
    events_.OnLoad();
}

void QtForm::Show() {
    if (!Widget()) return;
    // Set on the window before it is mapped, which is when a window manager reads it.
    X11KeepOffTaskbarAndPager(*widget_, !toolkit_.ScreenReaderRuns());
    shown_.start();
    widget_->show();
    ActivateWhenShown(*widget_);
}

void QtForm::FollowScreenReader(bool runs) {
    // A window not shown yet takes the state when it is.
    if (Widget() && widget_->isVisible()) X11KeepOffTaskbarAndPager(*widget_, !runs);
}

void QtForm::Unload() {
    if (!IsLoaded() || unloading_) return;
    unloading_ = true;
    events_.OnUnload();
    unloaded_ = true;
    loaded_ = false;
    // Later, not now: this may run inside one of the window's own event handlers.
    widget_->hide();
    widget_->deleteLater();
    toolkit_.WindowDestroyed(*this);
}

bool QtForm::IsLoaded() const { return loaded_ && Widget(); }

void QtForm::SetLabelText(int label, const std::string& text) {
    if (!Widget()) return;
    for (const LabelWidget& found : labels_) {
        if (found.id != label) continue;
        found.label->setText(QString::fromStdString(text));
        if (found.fit == LabelFit::AutoSize)
            found.label->resize(static_cast<PitchedLabel*>(found.label)->TextSize());
        found.label->update();
    }
    for (std::size_t child : accessible_.SetLabelText(label, text))
        NotifyAccessibleNameChanged(*widget_, child);
}

void QtForm::AnnounceTexts() {
    if (Widget()) AnnounceWindowTexts(*widget_);
}

TwipsRect QtForm::Bounds() const {
    if (!Widget()) return {};
    QRect r = widget_->geometry();
    // Where the window really is, not where Qt last heard it was.
    if (const std::optional<QPoint> real = widget_->Place().TopLeft()) r.moveTopLeft(*real);
    return {PixelsToTwips(r.x(), screen_.twipsPerPixelX),
            PixelsToTwips(r.y(), screen_.twipsPerPixelY),
            PixelsToTwips(r.width(), screen_.twipsPerPixelX),
            PixelsToTwips(r.height(), screen_.twipsPerPixelY)};
}

std::optional<TwipsPoint> QtForm::PlacedAt() const {
    if (!Widget()) return std::nullopt;
    const std::optional<QPoint> placed = widget_->Place().PlacedAt();
    if (!placed) return std::nullopt;
    return TwipsPoint{PixelsToTwips(placed->x(), screen_.twipsPerPixelX),
                      PixelsToTwips(placed->y(), screen_.twipsPerPixelY)};
}

void QtForm::MoveTo(TwipsPoint topLeft) {
    if (!Widget()) return;
    const QPoint pixels(TwipsToPixels(topLeft.x, screen_.twipsPerPixelX),
                        TwipsToPixels(topLeft.y, screen_.twipsPerPixelY));
    widget_->Place().MoveTo(pixels);
}

void QtForm::OnPaint(QWidget& widget) {
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), fill_);
    painter.drawPixmap(0, 0, background_);
    // Nothing shows the icon of a window without a title bar or taskbar entry before it is on
    // the screen, and decoding it costs more than the rest of the start: it comes after.
    if (iconPending_) {
        iconPending_ = false;
        QTimer::singleShot(0, widget_, [this] {
            if (Widget()) widget_->setWindowIcon(toolkit_.ApplicationIcon());
        });
    }
}

void QtForm::OnPress(Qt::MouseButton button, QPoint at, QPoint global) {
    // A press lands where the user sees the window: the window manager has placed it.
    widget_->Place().Reached();
    const PixelArea* area = AreaAt(at);
    if (!area) return;
    const int id = area->id;
    lastPressGlobal_ = global;
    if (button == Qt::LeftButton) {
        pressedArea_ = id;
        clickPress_ = PressAt(global);
    }
    const MouseButton which = button == Qt::RightButton    ? MouseButton::Right
                              : button == Qt::MiddleButton ? MouseButton::Middle
                                                           : MouseButton::Left;
    events_.OnMouseDown(id, which);
}

void QtForm::OnRelease(Qt::MouseButton button, QPoint at) {
    if (button != Qt::LeftButton || !pressedArea_) return;
    const int pressed = *pressedArea_;
    pressedArea_.reset();
    const PixelArea* area = AreaAt(at);
    // A click is a press and a release on the same area.
    if (area && area->id == pressed) events_.OnClick(pressed);
}

void QtForm::OnMove(QPoint at) {
    const PixelArea* area = AreaAt(at);
    if (area && area->pointer == Pointer::Hand) {
        widget_->setCursor(toolkit_.HandPointer());
    } else {
        widget_->unsetCursor();
    }
}

void QtForm::OnCloseRequest() { Unload(); }

void QtForm::OnAccessiblePress(int area) {
    // Later, not inside the screen reader's request: the command may run a modal dialog, and the
    // reader must have its answer first. Refused under a modal dialog or error box, as a click
    // would be.
    QTimer::singleShot(0, widget_, [this, area] {
        if (!IsLoaded() || QApplication::activeModalWidget()) return;
        // Where a click on the button would have landed: Orca clicks in the middle.
        for (const PixelArea& pressed : areas_) {
            if (pressed.id != area) continue;
            clickPress_ = PressAt(widget_->mapToGlobal(pressed.bounds.center()));
            clickPress_->byScreenReader = true;
        }
        events_.OnClick(area);
    });
}

void QtForm::OnDragOver(QDragMoveEvent& event) {
    // Anything but local files is refused, and the drag shows that it cannot drop here. A
    // copy, never a move: the file manager must not take the image away.
    if (IsLoaded() && !LocalFiles(event.mimeData()).empty()) {
        // As a press does: the user aimed at the window where it shows.
        widget_->Place().Reached();
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

void QtForm::OnDrop(QDropEvent& event) {
    std::vector<std::string> paths = LocalFiles(event.mimeData());
    if (!IsLoaded() || paths.empty()) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    // After the drop has been answered: the handler may wait in an error box, and the file
    // manager must not wait with it.
    QTimer::singleShot(0, widget_, [this, paths = std::move(paths)] {
        if (IsLoaded()) events_.OnFilesDropped(paths);
    });
}

Press QtForm::PressAt(QPoint global) const {
    // When the program handles it: a press that waited for a busy program counts as later,
    // never earlier, than it came.
    const auto since = std::chrono::milliseconds(shown_.isValid() ? shown_.elapsed() : 0);
    return {{PixelsToTwips(global.x(), screen_.twipsPerPixelX),
             PixelsToTwips(global.y(), screen_.twipsPerPixelY)},
            since};
}

const QtForm::PixelArea* QtForm::AreaAt(QPoint at) const {
    for (const PixelArea& area : areas_)
        if (area.bounds.contains(at)) return &area;
    return nullptr;
}

int QtForm::ToLayoutPixels(int twips) { return TwipsToPixels(twips, kPictureTwipsPerPixel); }

QRect QtForm::ToLayoutPixels(const TwipsRect& rect) {
    return {ToLayoutPixels(rect.left), ToLayoutPixels(rect.top), ToLayoutPixels(rect.width),
            ToLayoutPixels(rect.height)};
}

QWidget* WidgetOf(const Form& form) { return dynamic_cast<const QtForm&>(form).Widget(); }

std::optional<QPoint> PressPointOf(const Form& form) {
    const auto& qtForm = dynamic_cast<const QtForm&>(form);
    if (!qtForm.Widget()) return std::nullopt;
    return qtForm.PressPoint();
}

}  // namespace forms
