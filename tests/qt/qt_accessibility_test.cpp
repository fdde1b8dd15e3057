// What the Qt program does for a screen reader that Qt's own accessibility bridge does not:
// the bridge's warnings about a reader's late answers kept off stderr.

#include "forms/reader_timing_messages_qt.h"
#include "qt_fixtures.h"

class QtAccessibilityTest : public QtProgramTest {
    Q_OBJECT

private slots:
    // What Qt's accessibility bridge writes when a screen reader answered a key late is kept
    // off stderr, and nothing else.
    void onlyTheReadersLateAnswersAreKeptOffStderr_data() {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept");
        const QString late = QStringLiteral(
            "QSpiApplication::keyEventError  \"org.freedesktop.DBus.Error.NoReply\" \"Did not "
            "receive a reply.\"");
        QTest::newRow("a late answer") << QByteArray("default") << late << true;
        QTest::newRow("the answer after it")
            << QByteArray("default")
            << QStringLiteral(
                   "QSpiApplication::notifyKeyboardListenerCallback with no queued key called")
            << true;
        QTest::newRow("another warning")
            << QByteArray("default") << QStringLiteral("QFile::open: No file name specified")
            << false;
        QTest::newRow("another category") << QByteArray("qt.accessibility.atspi") << late << false;
        QTest::newRow("the words inside another message")
            << QByteArray("default") << QStringLiteral("about ") + late << false;
    }
    void onlyTheReadersLateAnswersAreKeptOffStderr() {
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(bool, kept);
        QCOMPARE(forms::IsReaderTimingWarning(category.constData(), message), kept);
    }
};

int main(int argc, char** argv) { return RunQtTest<QtAccessibilityTest>(argc, argv); }

#include "qt_accessibility_test.moc"
