// The Qt program's two windows through real widgets: loaded, shown and unloaded, what they
// show, their error box, their opacity and translucency, the places they store, the drag.
#include <QFontMetrics>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStyleHints>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "qt_fixtures.h"
#include "temp_folder.h"
#include "ui/window_opacities.h"
#include "window/opacity.h"

namespace {

// The windows' opacities as Qt takes them: their alphas over 255.
const double kMainOpacity = *OpacityAlpha(kMainWindowOpacity) / 255.0;
const double kAboutOpacity = *OpacityAlpha(kAboutWindowOpacity) / 255.0;

// A compositing manager as far as its clients can tell: the owner of screen 0's
// _NET_WM_CM_S0 selection, on a connection of its own, until it goes.
class CompositingManagerSelection {
public:
    // An early return on failure leaves owned_ false instead of throwing, so whoever needs the
    // selection has to ask Owned() before relying on it. The connection is kept even when it is in
    // error, since xcb wants xcb_disconnect for that case too.
    CompositingManagerSelection() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        // A selection can be owned only by a window, so a 1 by 1 input-only one is made for the
        // purpose. It is never mapped and so never appears on the screen.
        const xcb_window_t owner = xcb_generate_id(connection_);
        xcb_create_window(connection_, 0, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_WM_CM_S0";
        // The 0 passed for only-if-exists makes the server create the atom when no client has
        // named it yet. xcb replies are allocated with malloc, which is why they are released with
        // std::free.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()),
                                name.data()),
                nullptr),
            &std::free);
        if (!atom) return;
        xcb_set_selection_owner(connection_, owner, atom->atom, XCB_CURRENT_TIME);
        // Setting the owner has no reply of its own, so the owner is asked for afterwards. The
        // answer tells whether the claim succeeded, and because the server handles one
        // connection's requests in order, the claim is in force before the constructor returns.
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> now(
            xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr),
            &std::free);
        owned_ = now && now->owner == owner;
    }
    // Two copies would share one connection and disconnect it twice.
    CompositingManagerSelection(const CompositingManagerSelection&) = delete;
    CompositingManagerSelection& operator=(const CompositingManagerSelection&) = delete;
    // Closing the connection makes the server destroy the window made on it, and with its owner
    // gone the selection is free again for the next row.
    ~CompositingManagerSelection() { xcb_disconnect(connection_); }

    bool Owned() const { return owned_; }

private:
    xcb_connection_t* connection_;
    bool owned_ = false;
};

// The depth of the X window behind `widget`: 32 with an alpha channel.
int WindowDepth(QWidget* widget) {
    // Window ids are valid across the whole server, so a second connection can ask about a window
    // that Qt created on its own. The callers wait for the window to be exposed first, so the
    // server already knows it. No answer gives -1, which equals no real depth.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(widget->winId())),
            nullptr),
        &std::free);
    // The reply is a separate allocation, so the geometry can still be read once the connection is
    // closed.
    xcb_disconnect(connection);
    return geometry ? geometry->depth : -1;
}

}  // namespace

class QtWindowsTest : public QtProgramTest {
    Q_OBJECT

private slots:
    // An unload handler that unloads its form again, as a close request handled in a nested
    // event loop would: the inner Unload does nothing, the handler runs once, and until it
    // returns the form is loaded and in place.
    void aNestedUnloadDoesNothing() {
        struct Owner final : forms::FormEvents {
            forms::Form* form = nullptr;
            int unloads = 0;
            bool loadedDuring = false;
            // Starts at a value the form is never moved to, so a handler that did not run cannot
            // pass the check for 1500.
            int leftDuring = -1;
            void OnLoad() override {}
            void OnUnload() override {
                ++unloads;
                // If the inner call ran the handler again, the handler would call Unload again in
                // turn and never come to an end. With the inner call doing nothing, the count
                // stays at 1 and the two readings below show the form as it is during its own
                // unload.
                form->Unload();
                loadedDuring = form->IsLoaded();
                leftDuring = form->Bounds().left;
            }
            void OnClick(int) override {}
            void OnMouseDown(int, forms::MouseButton) override {}
        };
        forms::QtToolkit toolkit;
        // Declared before the form so that it is destroyed after it: the form is given this object
        // to report its events to. The pointer back to the form can be set only once the form
        // exists, and has to be set before anything unloads it.
        Owner owner;
        std::unique_ptr<forms::Form> form = toolkit.CreateForm(main_form::Layout(), owner);
        owner.form = form.get();
        form->Load();
        form->MoveTo({1500, 900});
        form->Show();
        form->Unload();
        QCOMPARE(owner.unloads, 1);
        QVERIFY(owner.loadedDuring);
        QCOMPARE(owner.leftDuring, 1500);
        QVERIFY(!form->IsLoaded());
    }

    void showsOneErrorBoxWithTheNameAlreadyInPlace() {
        TempFolder folder;
        const auto image = folder.Write("short.Bin", SampleImage(kShortImageLength));
        Program program;
        program.main.Start();

        QString title, text, nameWhileShown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // The wait for the message box is set up from inside the dialog's handler, ahead of the
        // line that opens the file, since the box comes up as a result of that opening. The two
        // waits cannot take each other's widget, because each looks for its own type.
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = box->standardButtons();
                // Taken while the box is still up: read afterwards, the label would show the right
                // name even if it had been set only once the box was closed.
                nameWhileShown = Text(program.MainWidget(), main_form::kLabel1);
                box->accept();
            });
            TypeAndOpen(dialog, image);
        });
        ClickOpen(program);

        QCOMPARE(title, QStringLiteral("Velmora"));
        QCOMPARE(text, QString::fromStdString(ShortImageFailure()));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(nameWhileShown, QStringLiteral("short.Bin"));
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo), Report(kShortImageFields));
    }

    // A window manager shortens a caption its title bar has no room for: a short message must
    // not make the box too narrow for its caption.
    void anErrorBoxWithAShortTextIsWideEnoughForItsCaption() {
        forms::QtToolkit toolkit;
        const std::string caption = "Velmora: the firmware image could not be read";
        int boxWidth = 0, captionWidth = 0;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            QFont bold = box->font();
            bold.setBold(true);
            boxWidth = box->width();
            captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            box->accept();
        });
        toolkit.ShowErrorBox(nullptr, caption, "This is a folder, not a file.");
        // Stays 0 if the handler never ran, so this tells a box that did not appear from one that
        // is too narrow. As an example of the check below, a caption of 300 pixels needs a box of
        // at least 400.
        QVERIFY(captionWidth > 0);
        // Room besides the caption for a title bar's icon and buttons.
        QVERIFY2(boxWidth >= captionWidth + 100,
                 qPrintable(QStringLiteral("box %1 px for a caption of %2 px")
                                .arg(boxWidth)
                                .arg(captionWidth)));
    }

    // Full-length fields, and fields with line-break bytes, each on its caption's line and
    // inside the picture's card, which frames the texts up to x = 436.
    void everyFieldStaysOnItsLineInsideTheCard() {
        TempFolder folder;
        auto bytes = SampleImage(kWholeImageLength);
        QStringList expected;
        for (const FirmwareField& field : FirmwareFieldTable) {
            std::string text = std::string(field.name) + " V1.2.3 2012-11-20 ";
            // The last position belongs to the field, hence the 1: a field from 16 to 47 holds 32
            // bytes. Resizing cuts a text that is too long and fills a shorter one with '#', so
            // the text ends exactly where the field does.
            text.resize(static_cast<std::size_t>(field.last - field.first + 1), '#');
            PutFieldBytes(bytes, field, text);
            expected << QString::fromStdString(text);
        }
        // Seven bytes are written over the start of the second field: four letters, two line-break
        // bytes and a B. The expected text changes in the same seven places, with one placeholder
        // for each break byte, and the rest of the field stays as it was. A real line break here
        // would push the later fields off their captions.
        PutFieldBytes(bytes, FirmwareFieldTable[1], "MAIN\r\nB");
        expected[1].replace(0, 7, QStringLiteral("MAIN\u2591\u2591B"));
        const auto image = folder.Write("full.Bin", bytes);
        Program program;
        program.main.Start();
        WhenModal<OpenFileDialog>([&](OpenFileDialog* dialog) { TypeAndOpen(dialog, image); });
        ClickOpen(program);
        QCOMPARE(Text(program.MainWidget(), main_form::kInfo),
                 expected.join(QStringLiteral("\r\n")));

        // The label's font, or the monospaced face standing in for it, draws the placeholder.
        auto* info = program.MainWidget()->findChild<QLabel*>(QStringLiteral("label102"));
        QVERIFY(QFontMetrics(info->font()).inFontUcs4(0x2591));
        QVERIFY(info->geometry().right() < 436);

        // The window is drawn into an image, so the result does not depend on what else is on the
        // screen.
        const QImage shot = program.MainWidget()->grab().toImage();
        // A picture is saved for a person to look at only when this variable names a folder; if it
        // is unset or empty, nothing is written.
        if (const QByteArray folderForShots = qgetenv("VELMORA_QT_SHOTS");
            !folderForShots.isEmpty())
            shot.save(QString::fromLocal8Bit(folderForShots) + QStringLiteral("/qt-main.png"));
        // A pixel counts as ink when its red, green and blue are all below 96, so pale pixels at
        // the edges of the letters are not counted.
        const auto ink = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() < 96 && c.green() < 96 && c.blue() < 96;
        };
        // Right-most ink of rows [top, bottom) between the texts' start and the border at 438.
        const auto rightmost = [&](int top, int bottom) {
            // The search starts just inside the border and moves left, so the first column with
            // ink is the right-most one. The border itself, at 438, is left out because it would
            // otherwise be found in place of the text. Rows without ink give -1.
            for (int x = 437; x >= ReportLinePixels(0).left; --x)
                for (int y = top; y < bottom; ++y)
                    if (ink(x, y)) return x;
            return -1;
        };
        for (int line = 0; line < kReportLines; ++line) {
            const ClientPixelRect at = ReportLinePixels(line);
            const int right = rightmost(at.top, at.bottom);
            // The texts are full length, so a line that stops at 396 or before has been cut or
            // broken. Together with the next check, the ink has to end between 397 and 435.
            QVERIFY2(right > 396,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(line).arg(right)));
            QVERIFY2(right < 436,
                     qPrintable(QStringLiteral("line %1 ends at %2").arg(line).arg(right)));
        }
        // No ink may lie above the first line, from row 81 on, or below the last line, down to row
        // 228. A report that was shifted, or that wrapped onto an extra line, would leave some
        // there even if the rows in between looked right.
        QCOMPARE(rightmost(81, ReportLinePixels(0).top), -1);
        QCOMPARE(rightmost(ReportLinePixels(kReportLines - 1).bottom, 228), -1);
    }

    void windowsCarryTheirOpacityAndCloseStoresPositions() {
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(main->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(main->windowFlags() & Qt::Tool);  // no taskbar entry
        QCOMPARE(main->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(main->size(), QSize(439, 255));
        QVERIFY(qAbs(main->windowOpacity() - kMainOpacity) < 1e-3);

        QTest::mouseClick(main, Qt::LeftButton, {}, At(AreaCentrePixel(main_form::kCloseArea)));
        QVERIFY(program.about);
        QWidget* about = forms::WidgetOf(program.about->Form());
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->size(), QSize(440, 168));
        QVERIFY(qAbs(about->windowOpacity() - kAboutOpacity) < 1e-3);
        QVERIFY(!program.main.Form().IsLoaded());
        QVERIFY(IniText().contains(QStringLiteral("[formXY]")));

        // Both open at the screen's centre: About's Close lies under the close mark just
        // clicked, and a second click there at once is the rest of a double click.
        QCOMPARE(about->pos(), main->pos());
        const QPoint close = At(AreaCentrePixel(about_form::kCloseArea, about_form::Layout()));
        QTest::mouseClick(about, Qt::LeftButton, {}, close);
        QVERIFY(program.about->Form().IsLoaded());
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
        QTest::mouseClick(about, Qt::LeftButton, {}, close);
        QVERIFY(!program.about->Form().IsLoaded());
        QVERIFY(IniText().contains(QStringLiteral("x1=")));
    }

    void aCloseRequestUnloadsAndStoresThePositionWithoutTheAboutWindow() {
        Program program;
        program.main.Start();
        program.main.Form().MoveTo({1500, 900});
        // What the window manager's close button, or a session that ends, asks for.
        QVERIFY(!program.MainWidget()->close());
        // The close() call above returns false because the widget turns down Qt's own closing, yet
        // the form has to be unloaded by then. The request is carried out by the form and not by
        // the widget.
        QVERIFY(!program.main.Form().IsLoaded());
        // This is where a close request differs from a click on the close area, which also unloads
        // the form but brings up the about window.
        QVERIFY(!program.about);
        const QString ini = IniText();
        QVERIFY2(ini.contains(QStringLiteral("x=1500")) && ini.contains(QStringLiteral("y=900")),
                 qPrintable(ini));
    }

    // Blended once: by the alpha the window draws with where a compositing manager blends
    // by it, by the opacity property where none runs (and one started later reads it).
    void translucentByAlphaOrByPropertyNeverBoth_data() {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("no_compositing_manager") << false;
        QTest::newRow("compositing_manager") << true;
    }
    void translucentByAlphaOrByPropertyNeverBoth() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs a real X server");
        QFETCH(bool, compositing);
        std::optional<CompositingManagerSelection> manager;
        if (compositing) {
            manager.emplace();
            QVERIFY(manager->Owned());
        }
        Program program;
        program.main.Start();
        QWidget* main = program.MainWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(main->graphicsEffect());
        if (compositing) {
            QCOMPARE(WindowDepth(main), 32);
            QCOMPARE(main->windowOpacity(), 1.0);
            QVERIFY(effect && qAbs(effect->opacity() - kMainOpacity) < 1e-3);
        } else {
            QCOMPARE(WindowDepth(main), 24);
            QVERIFY(qAbs(main->windowOpacity() - kMainOpacity) < 1e-3);
            QVERIFY(!effect);
        }
    }

    // Under a bare X server (no window manager) the window follows the pointer itself.
    void dragFollowsThePointerUntilThatButtonIsReleased_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 3;
    }
    void dragFollowsThePointerUntilThatButtonIsReleased() {
        QFETCH(int, button);
        Program program;
        if (!StartOnXServer(program)) return;
        QWidget* main = program.MainWidget();
        const QPoint before = main->pos();
        const QPoint press = before + At(PicturePixel());
        const QString b = QString::number(button);
        auto at = [](QPoint p) {
            return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
        };

        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      at(press) + QStringList{"sleep", "0.3", "mousedown", b, "sleep", "0.3"} +
                          at(press + QPoint(-60, -45)) + QStringList{"sleep", "0.2"} +
                          at(press + QPoint(-120, -90)) +
                          QStringList{"sleep", "0.3", "mouseup", b, "sleep", "0.3"} +
                          at(press + QPoint(-200, -200)) + QStringList{"sleep", "0.3"});
        QVERIFY(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
        QTest::qWait(200);
        QCOMPARE(main->pos(), before + QPoint(-120, -90));
    }
};

int main(int argc, char** argv) { return RunQtTest<QtWindowsTest>(argc, argv); }

#include "qt_windows_test.moc"
