#include "TestSupport.h"
#include "core/WindowState.h"
#include "services/Storage.h"

#include <QSettings>
#include <QWindow>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<double>)

class TestWindowState : public QObject {
    Q_OBJECT

    // The four stored values as a rectangle; null while any is missing.
    static QRectF storedBounds(const TestSupport::IsolatedStores &stores) {
        const QSettings prefs(stores.preferencesFile, QSettings::IniFormat);
        for (const QString &key :
             {WindowState::kLeft, WindowState::kTop, WindowState::kWidth, WindowState::kHeight}) {
            if (!prefs.contains(key))
                return {};
        }
        return QRectF(prefs.value(WindowState::kLeft).toDouble(), prefs.value(WindowState::kTop).toDouble(),
                      prefs.value(WindowState::kWidth).toDouble(),
                      prefs.value(WindowState::kHeight).toDouble());
    }

private Q_SLOTS:
    void restoreRules_data() {
        using O = std::optional<double>;
        QTest::addColumn<O>("left");
        QTest::addColumn<O>("top");
        QTest::addColumn<O>("width");
        QTest::addColumn<O>("height");
        QTest::addColumn<QRectF>("expected"); // null: the host's default stays
        QTest::newRow("nothing stored") << O() << O() << O() << O() << QRectF();
        QTest::newRow("201 x 201, no position")
            << O() << O() << O(201) << O(201) << QRectF(100, 100, 201, 201);
        QTest::newRow("width exactly 200") << O(5) << O(5) << O(200) << O(800) << QRectF();
        QTest::newRow("height exactly 200") << O(5) << O(5) << O(800) << O(200) << QRectF();
        QTest::newRow("height missing") << O(5) << O(5) << O(800) << O() << QRectF();
        QTest::newRow("full") << O(-40) << O(30) << O(1024) << O(700) << QRectF(-40, 30, 1024, 700);
        QTest::newRow("only left") << O(300) << O() << O(900) << O(600) << QRectF(300, 100, 900, 600);
    }
    void restoreRules() {
        QFETCH(std::optional<double>, left);
        QFETCH(std::optional<double>, top);
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, height);
        QFETCH(QRectF, expected);
        const auto r = WindowState::restoredBounds(left, top, width, height);
        QCOMPARE(r.value_or(QRectF()), expected);
    }

    // The frame's position and the content's size, saved once the window has been still, move a
    // window of the next run to exactly the same place and size: no title bar's worth of creep.
    void saveThenRestoreGivesTheSameBounds() {
        TestSupport::IsolatedStores stores;
        QWindow window;
        WindowState::placeWindow(&window, QRect(10, 10, 1280, 720));
        WinStateSaver saver(&window, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(50, 60, 500, 400);
        QTRY_COMPARE_WITH_TIMEOUT(storedBounds(stores).size(), QSizeF(500, 400), 3000);
        QCOMPARE(storedBounds(stores), QRectF(window.framePosition(), window.size()));

        QWindow next;
        WindowState::placeWindow(&next, QRect(10, 10, 1280, 720));
        WindowState::restoreWindowBounds(&next);
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.frameGeometry(), window.frameGeometry());
        QCOMPARE(next.geometry(), window.geometry());
    }

    // 201 x 201 with no stored position puts the window, frame and all, at
    // (100, 100).
    void restoreWithoutPositionPlacesTheFrameAtOneHundred() {
        TestSupport::IsolatedStores stores;
        Storage::writePreference(WindowState::kWidth, 201.0);
        Storage::writePreference(WindowState::kHeight, 201.0);
        QWindow window;
        WindowState::placeWindow(&window, QRect(10, 10, 1280, 720));
        WindowState::restoreWindowBounds(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.framePosition(), QPoint(100, 100));
        QCOMPARE(window.size(), QSize(201, 201));
    }

    // Maximised and full-screen bounds are the screen's: were they saved, "restore down" would
    // have nothing to shrink to on the next run, and a full-screen window would come back with its
    // title bar above the screen.
    void onlyNormalBoundsAreSaved_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximised") << Qt::WindowMaximized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }
    void onlyNormalBoundsAreSaved() {
        QFETCH(Qt::WindowState, state);
        TestSupport::IsolatedStores stores;
        QWindow window;
        WindowState::placeWindow(&window, QRect(50, 60, 500, 400));
        WinStateSaver saver(&window, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRectF normal(window.framePosition(), window.size());
        QTRY_COMPARE_WITH_TIMEOUT(storedBounds(stores), normal, 3000);

        window.setWindowStates(state);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowStates(), Qt::WindowStates(state), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(window.size() != QSize(500, 400), 3000);
        QTest::qWait(200); // ten times the settle time: any save it set off has run
        saver.save();      // and one asked for outright
        QCOMPARE(storedBounds(stores), normal);

        // Back to normal, the normal bounds are what a move saves again.
        window.setWindowStates(Qt::WindowNoState);
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), QSize(500, 400), 3000);
        window.setGeometry(70, 80, 520, 410);
        QTRY_COMPARE_WITH_TIMEOUT(storedBounds(stores), QRectF(window.framePosition(), QSizeF(520, 410)),
                                  3000);
    }

    // Where a minimised window is moved (Windows parks it far off screen), that place is not
    // saved. The platform here never moves a minimised native window, so this one is not shown.
    void minimisedBoundsAreNotSaved() {
        TestSupport::IsolatedStores stores;
        QWindow window;
        window.setGeometry(50, 60, 500, 400);
        WinStateSaver saver(&window, 20);
        window.setWindowStates(Qt::WindowMinimized);
        window.setGeometry(-32000, -32000, 160, 28);
        QTest::qWait(200); // ten times the settle time
        saver.save();
        QCOMPARE(storedBounds(stores), QRectF());
    }

    void tooSmallStoredBoundsLeaveTheDefault() {
        TestSupport::IsolatedStores stores;
        Storage::writePreference(WindowState::kWidth, 200.0);
        Storage::writePreference(WindowState::kHeight, 500.0);
        QWindow window;
        window.setGeometry(10, 10, 1280, 720);
        WindowState::restoreWindowBounds(&window);
        QCOMPARE(window.geometry(), QRect(10, 10, 1280, 720));
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
