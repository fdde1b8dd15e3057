#include "forms/toolkit_qt.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>

#include "forms/activation_qt.h"
#include "forms/form_qt.h"
#include "forms/reader_timing_messages_qt.h"
#include "forms/screen_reader_qt.h"
#include "forms/screen_units.h"
#include "forms/session_end_qt.h"
#include "forms/wayland_window_qt.h"

namespace forms {

namespace {

// The fingertip of the hand pointer's 32 x 32 image.
constexpr QPoint kHandHotSpot{11, 0};

// A window manager shortens a caption wider than the title bar leaves room for ("Ve… ra"),
// and a short message makes a narrow box. The box is made at least as wide as its caption in
// a bold title font beside a title bar's icon and three buttons, each about a line high and
// wide with its margins.
void MakeRoomForCaption(QMessageBox& box) {
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    const int room = title.horizontalAdvance(box.windowTitle()) + 8 * title.height();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QtToolkit::QtToolkit() {
    KeepReaderTimingOffStderr();
    // Forms are tool windows, which Qt does not count; the toolkit ends the loop itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // The session is ending: every window unloads as on any other close, storing its place.
    quitting_ = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { UnloadAll(); });
    sessionEnd_ = std::make_unique<SessionEnd>([this] { UnloadAll(); });
    screenReader_ = std::make_unique<ScreenReaderStatus>([this](bool runs) {
        for (QtForm* form : live_) form->FollowScreenReader(runs);
    });
}

bool QtToolkit::ScreenReaderRuns() { return screenReader_ && screenReader_->Runs(); }

QtToolkit::~QtToolkit() { QObject::disconnect(quitting_); }

void QtToolkit::UnloadAll() {
    for (QtForm* form : std::vector<QtForm*>(live_)) form->Unload();
}

int QtToolkit::EndingSignal() const { return sessionEnd_->Signal(); }

std::unique_ptr<Form> QtToolkit::CreateForm(const FormLayout& layout, FormEvents& events) {
    return std::make_unique<QtForm>(*this, layout, events);
}

ScreenMetrics QtToolkit::Screen() const { return QtScreenMetrics(); }

ScreenMetrics QtScreenMetrics() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ScreenMetrics metrics;
    if (!screen) return metrics;
    metrics.twipsPerPixelX = TwipsPerPixel(screen->logicalDotsPerInchX());
    metrics.twipsPerPixelY = TwipsPerPixel(screen->logicalDotsPerInchY());
    // Qt's geometry is in logical pixels: on a scaled screen, fewer than the device has.
    metrics.width = PixelsToTwips(screen->geometry().width(), metrics.twipsPerPixelX);
    metrics.height = PixelsToTwips(screen->geometry().height(), metrics.twipsPerPixelY);
    return metrics;
}

DoubleClickRule QtToolkit::DoubleClick() const { return QtDoubleClickRule(); }

DoubleClickRule QtDoubleClickRule() {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const ScreenMetrics metrics = QtScreenMetrics();
    // Qt takes a second press as a double click up to the distance from the first each way.
    const int reach = 2 * hints->mouseDoubleClickDistance();
    return {std::chrono::milliseconds(hints->mouseDoubleClickInterval()),
            reach * metrics.twipsPerPixelX, reach * metrics.twipsPerPixelY};
}

std::vector<TwipsRect> QtToolkit::Monitors() const {
    const ScreenMetrics metrics = Screen();
    std::vector<TwipsRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        monitors.push_back({PixelsToTwips(r.x(), metrics.twipsPerPixelX),
                            PixelsToTwips(r.y(), metrics.twipsPerPixelY),
                            PixelsToTwips(r.width(), metrics.twipsPerPixelX),
                            PixelsToTwips(r.height(), metrics.twipsPerPixelY)});
    }
    return monitors;
}

bool QtToolkit::PlacesWindows() const { return !OnWayland(); }

void QtToolkit::ShowErrorBox(const Form* owner, const std::string& caption,
                             const std::string& text) {
    QWidget* parent = owner && owner->IsLoaded() ? WidgetOf(*owner) : nullptr;
    const FocusReturn focus(parent);
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
    MakeRoomForCaption(box);
    box.exec();
}

void QtToolkit::ProcessPendingEvents() { QCoreApplication::processEvents(); }

std::string QtToolkit::DefaultOpenFolder() const { return QDir::homePath().toStdString(); }

int QtToolkit::Run() {
    if (live_.empty()) return 0;
    running_ = true;
    const int code = QApplication::exec();
    running_ = false;
    return code;
}

const QCursor& QtToolkit::HandPointer() {
    if (!handPointer_) {
        const QImage hand = QImageReader(QStringLiteral(":/velmora/hand.cur")).read();
        handPointer_ = hand.isNull()
                           ? QCursor(Qt::PointingHandCursor)
                           : QCursor(QPixmap::fromImage(hand), kHandHotSpot.x(), kHandHotSpot.y());
    }
    return *handPointer_;
}

const QIcon& QtToolkit::ApplicationIcon() {
    if (!applicationIcon_) applicationIcon_ = QIcon(QStringLiteral(":/velmora/velmora.ico"));
    return *applicationIcon_;
}

void QtToolkit::WindowCreated(QtForm& form) { live_.push_back(&form); }

void QtToolkit::WindowDestroyed(QtForm& form) {
    live_.erase(std::remove(live_.begin(), live_.end(), &form), live_.end());
    // Only the running loop is told to end: an exit without one would make every later
    // event loop, a dialog's included, return at once.
    if (live_.empty() && running_) QCoreApplication::exit(0);
}

}  // namespace forms
