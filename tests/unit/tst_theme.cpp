#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/QavColors.h"
#include "core/QavPalette.h"
#include "core/QavTheme.h"
#include "core/QavVozuApp.h"
#include "services/Storage.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() {
        QavColors::instance()->setPalette(qavPalettes().first());
        QavVozuApp::instance()->bumpThemeVersion();
    }

    void paletteLookup_data() {
        QTest::addColumn<qint64>("argb");
        QTest::addColumn<QString>("name");
        QTest::newRow("roxo") << qint64(0xFF6C5CE7) << QStringLiteral("Roxo (padrão)");
        QTest::newRow("azul") << qint64(0xFF2563EB) << QStringLiteral("Azul");
        QTest::newRow("grafite") << qint64(0xFF334155) << QStringLiteral("Grafite");
        QTest::newRow("azul without alpha") << qint64(0x2563EB) << QString();
        QTest::newRow("azul half alpha") << qint64(0x802563EB) << QString();
        QTest::newRow("primary dark is not primary") << qint64(0xFF1D4ED8) << QString();
        QTest::newRow("azul as signed 32-bit") << qint64(qint32(0xFF2563EB)) << QStringLiteral("Azul");
        QTest::newRow("azul beyond 32 bits") << qint64(0x1FF2563EBLL) << QString();
    }
    void paletteLookup() {
        QFETCH(qint64, argb);
        QFETCH(QString, name);
        const auto p = paletteByPrimary(argb);
        QCOMPARE(p ? p->name : QString(), name);
    }

    void ninePalettesInOrder() {
        QCOMPARE(qavPalettes().size(), 9);
        QCOMPARE(qavPalettes().first().name, QStringLiteral("Roxo (padrão)"));
        QCOMPARE(qavPalettes().at(7).name, QStringLiteral("Índigo"));
        QCOMPARE(qavPalettes().last().primaryLight, 0xFF94A3B8u);
    }

    void storedPaletteRestoredAtStart_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<quint32>("primary");
        QTest::newRow("azul") << QVariant(qint64(0xFF2563EB)) << 0xFF2563EBu;
        QTest::newRow("unknown keeps roxo") << QVariant(qint64(0xFF123456)) << 0xFF6C5CE7u;
        QTest::newRow("none keeps roxo") << QVariant() << 0xFF6C5CE7u;
    }
    void storedPaletteRestoredAtStart() {
        QFETCH(QVariant, stored);
        QFETCH(quint32, primary);
        TestSupport::IsolatedStores stores;
        if (stored.isValid())
            await(Storage::setThemeColor(stored.toLongLong()));
        await(AppStartup::applyStoredPreferences());
        QCOMPARE(QavColors::instance()->primary().rgba(), primary);
        QCOMPARE(QavVozuApp::instance()->theme()->topBarBackground.rgba(), primary);
    }

    void pickingAPaletteRethemesAndStores() {
        TestSupport::IsolatedStores stores;
        QavVozuApp *app = QavVozuApp::instance();
        QSignalSpy themeSpy(app, &QavVozuApp::themeChanged);
        const int version = app->themeVersion();
        await(app->pickPaletteTask(8)); // Grafite
        QCOMPARE(app->themeVersion(), version + 1);
        QCOMPARE(themeSpy.count(), 1);
        const QavTheme *t = app->theme();
        for (const QColor &c :
             {t->topBarBackground, t->buttonBackground, t->fieldBorderFocused, t->fabBackground})
            QCOMPARE(c.rgba(), 0xFF334155u);
        QCOMPARE(t->error.rgba(), 0xFFE11D48u);
        QCOMPARE(t->background.rgba(), 0xFFFAF9FEu);
        QCOMPARE(await(Storage::themeColor()), std::optional<qint64>(0xFF334155));
    }

    void tonalPaletteFollowsTheSeed() {
        for (const QavPalette &p : qavPalettes()) {
            const QColor seed = QColor::fromRgba(p.primary);
            double last = -1;
            for (double tone : {10.0, 40.0, 90.0, 98.0}) {
                const QColor c = tonalColor(seed, 1.0, tone);
                QVERIFY2(c.lightnessF() > last, qPrintable(p.name));
                last = c.lightnessF();
            }
            // Tone 40 of a saturated seed keeps its hue.
            const QColor t40 = tonalColor(seed, 1.0, 40);
            if (seed.hslSaturationF() > 0.5)
                QVERIFY2(std::abs(t40.hslHueF() - seed.hslHueF()) < 0.05 ||
                             std::abs(t40.hslHueF() - seed.hslHueF()) > 0.95,
                         qPrintable(p.name));
        }
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
