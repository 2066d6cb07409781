#include "TestSupport.h"
#include "core/WindowState.h"
#include "services/Storage.h"

#include <QSettings>
#include <QWindow>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<double>)

class TestWindowState : public QObject {
    Q_OBJECT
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

    void saverWritesBoundsAndRestoreMovesTheWindow() {
        TestSupport::IsolatedStores stores;
        QWindow window;
        window.setGeometry(10, 10, 1280, 720);
        WinStateSaver saver(&window, 20);
        window.setGeometry(50, 60, 900, 650);
        QSettings prefs(stores.preferencesFile, QSettings::IniFormat);
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettings(stores.preferencesFile, QSettings::IniFormat).value(WindowState::kWidth).toDouble(),
            900.0, 3000);
        QSettings after(stores.preferencesFile, QSettings::IniFormat);
        QCOMPARE(after.value(WindowState::kLeft).toDouble(), 50.0);
        QCOMPARE(after.value(WindowState::kTop).toDouble(), 60.0);
        QCOMPARE(after.value(WindowState::kHeight).toDouble(), 650.0);

        QWindow fresh;
        fresh.setGeometry(10, 10, 1280, 720);
        WindowState::restoreWindowBounds(&fresh);
        QCOMPARE(fresh.geometry(), QRect(50, 60, 900, 650));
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
