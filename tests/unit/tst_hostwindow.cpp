// The host's first window: the outer frame, title bar included, at (10, 10), so the title bar is on
// the screen; the content 1280 x 720; shown only at the first drawn frame.
#include "HostWindow.h"

#include <QQuickWindow>
#include <QtTest>

class TestHostWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstWindowHasItsFrameAtTenTen() {
        QQuickWindow window;
        HostWindow::setUp(window);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.title(), QStringLiteral("QAV VOZU"));
        HostWindow::showAtFirstFrame(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The offscreen platform draws a frame too, so the frame and the content differ here.
        QVERIFY(!window.frameMargins().isNull());
        QCOMPARE(window.framePosition(), QPoint(10, 10));
        QCOMPARE(window.size(), QSize(1280, 720));
        QCOMPARE(window.position(),
                 QPoint(10 + window.frameMargins().left(), 10 + window.frameMargins().top()));
        QTRY_COMPARE_WITH_TIMEOUT(window.opacity(), 1.0, 5000);
    }
};

QTEST_MAIN(TestHostWindow)
#include "tst_hostwindow.moc"
