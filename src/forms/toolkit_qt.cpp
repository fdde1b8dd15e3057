#include "forms/toolkit_qt.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "forms/form_qt.h"
#include "forms/wayland_window_qt.h"

namespace forms {

namespace {

// The fingertip of the hand pointer's 32 x 32 image.
constexpr QPoint kHandHotSpot{11, 0};

int TwipsPerPixel(double logicalDpi) {
    return logicalDpi > 0 ? static_cast<int>(std::lround(1440.0 / logicalDpi)) : 15;
}

}  // namespace

QtToolkit::QtToolkit() {
    // Forms are tool windows, which Qt does not count; the toolkit ends the loop itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // The session is ending: every window unloads as on any other close, storing its place.
    quitting_ = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] {
        for (QtForm* form : std::vector<QtForm*>(live_)) form->Unload();
    });
}

QtToolkit::~QtToolkit() { QObject::disconnect(quitting_); }

std::unique_ptr<Form> QtToolkit::CreateForm(const FormLayout& layout, FormEvents& events) {
    return std::make_unique<QtForm>(*this, layout, events);
}

ScreenMetrics QtToolkit::Screen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ScreenMetrics metrics;
    if (!screen) return metrics;
    metrics.twipsPerPixelX = TwipsPerPixel(screen->logicalDotsPerInchX());
    metrics.twipsPerPixelY = TwipsPerPixel(screen->logicalDotsPerInchY());
    metrics.width = screen->geometry().width() * metrics.twipsPerPixelX;
    metrics.height = screen->geometry().height() * metrics.twipsPerPixelY;
    return metrics;
}

std::vector<TwipsRect> QtToolkit::Monitors() const {
    const ScreenMetrics metrics = Screen();
    std::vector<TwipsRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        monitors.push_back({r.x() * metrics.twipsPerPixelX, r.y() * metrics.twipsPerPixelY,
                            r.width() * metrics.twipsPerPixelX,
                            r.height() * metrics.twipsPerPixelY});
    }
    return monitors;
}

bool QtToolkit::PlacesWindows() const { return !OnWayland(); }

void QtToolkit::ShowErrorBox(const Form* owner, const std::string& caption,
                             const std::string& text) {
    QWidget* parent = owner && owner->IsLoaded() ? WidgetOf(*owner) : nullptr;
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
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
