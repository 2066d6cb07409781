/*
 * Tests the theme layer: finding a palette by its primary ARGB value, the fixed list of palettes,
 * restoring a stored palette at start, picking a palette through the app, that every colour role
 * holds a valid colour, and that tonal colours follow their seed. QavTheme::instance() is one
 * object shared by every test in the process, so cleanup puts the first palette back after each
 * one. Tests that read or write the stored colour hold a TestSupport::IsolatedStores for their
 * whole body.
 */
#include "TestSupport.h"
#include "core/AppStartup.h"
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
    // Without this, a palette picked or restored in one test would still be applied when the next
    // test reads the theme's colours.
    void cleanup() { QavTheme::instance()->setPalette(qavPalettes().first()); }

    // Only an exact 32-bit ARGB match names a palette: the same RGB with alpha 00 or 80 finds
    // nothing. A value sign-extended from 32 bits still finds Azul, while one with a bit set above
    // bit 31 finds nothing, so the lookup is not a plain truncation to 32 bits.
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
        // A miss compares as an empty QString, which is how the rows expecting no palette are
        // written.
        const auto p = paletteByPrimary(argb);
        QCOMPARE(p ? p->name : QString(), name);
    }

    // The order matters: pickPaletteTask takes an index (8 is Grafite, the last of nine), and the
    // first entry is the default that cleanup and startup fall back to.
    void ninePalettesInOrder() {
        QCOMPARE(qavPalettes().size(), 9);
        QCOMPARE(qavPalettes().first().name, QStringLiteral("Roxo (padrão)"));
        QCOMPARE(qavPalettes().at(7).name, QStringLiteral("Índigo"));
        QCOMPARE(qavPalettes().last().primaryLight, 0xFF94A3B8u);
    }

    // A known stored primary is applied; an unknown stored value, or nothing stored, leaves Roxo,
    // the palette cleanup restored.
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
        QCOMPARE(QavTheme::instance()->primary().rgba(), primary);
        // The top bar is checked too, so restoring must rebuild the scheme and not only set the
        // primary property.
        QCOMPARE(QavTheme::instance()->scheme()->topBarBackground.rgba(), primary);
    }

    // Picking must raise the theme version by exactly one, emit paletteChanged once, recolour the
    // roles that follow the primary, and store the new primary for the next start.
    void pickingAPaletteRethemesAndStores() {
        TestSupport::IsolatedStores stores;
        QavTheme *theme = QavTheme::instance();
        QSignalSpy themeSpy(theme, &QavTheme::paletteChanged);
        const int version = theme->version();
        await(QavVozuApp::instance()->pickPaletteTask(8)); // Grafite
        QCOMPARE(theme->version(), version + 1);
        QCOMPARE(themeSpy.count(), 1);
        const QavScheme *t = theme->scheme();
        for (const QColor &c :
             {t->topBarBackground, t->buttonBackground, t->fieldBorderFocused, t->fabBackground})
            QCOMPARE(c.rgba(), 0xFF334155u);
        // These two roles do not follow the primary: with Grafite they keep values of their own.
        QCOMPARE(t->error.rgba(), 0xFFE11D48u);
        QCOMPARE(t->background.rgba(), 0xFFFAF9FEu);
        QCOMPARE(await(Storage::themeColor()), std::optional<qint64>(0xFF334155));
    }

    // A role declared but never assigned reaches the views as an invalid colour (drawn black or
    // not at all); the chat's two modes must differ in every role they own.
    void everyRoleIsAColour() {
        // Collects only the QColor properties the object's own class declares, since
        // propertyOffset skips those inherited from QObject. Each is read through the meta-object,
        // so a declared role that was never set shows up as an invalid QColor.
        const auto colours = [](const QObject *o) {
            QHash<QByteArray, QColor> out;
            const QMetaObject *mo = o->metaObject();
            for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
                if (mo->property(i).metaType() == QMetaType::fromType<QColor>())
                    out.insert(mo->property(i).name(), mo->property(i).read(o).value<QColor>());
            return out;
        };
        QavTheme *theme = QavTheme::instance();
        // Every palette is applied in turn, so a role left unset in any one palette fails with
        // that palette's name and the role's name.
        for (const QavPalette &p : qavPalettes()) {
            theme->setPalette(p);
            for (const QObject *o :
                 {static_cast<QObject *>(theme), static_cast<QObject *>(theme->scheme())}) {
                const auto roles = colours(o);
                QVERIFY(!roles.isEmpty());
                for (auto it = roles.cbegin(); it != roles.cend(); ++it)
                    QVERIFY2(it.value().isValid(),
                             qPrintable(p.name + QLatin1Char(' ') + QString::fromLatin1(it.key())));
            }
        }
        // The two chat schemes must declare the same number of roles and differ in each one;
        // chat(true) must select the dark one.
        const auto light = colours(theme->chatLight());
        const auto dark = colours(theme->chatDark());
        QCOMPARE(light.keys().size(), dark.keys().size());
        for (auto it = light.cbegin(); it != light.cend(); ++it) {
            QVERIFY2(it.value().isValid() && dark.value(it.key()).isValid(), it.key().constData());
            QVERIFY2(it.value() != dark.value(it.key()), it.key().constData());
        }
        QCOMPARE(theme->chat(true), theme->chatDark());
        QCOMPARE(theme->chat(false), theme->chatLight());
    }

    void tonalPaletteFollowsTheSeed() {
        for (const QavPalette &p : qavPalettes()) {
            const QColor seed = QColor::fromRgba(p.primary);
            // Starting at -1 lets the first tone pass, so tones 10, 40, 90 and 98 must give
            // strictly increasing HSL lightness.
            double last = -1;
            for (double tone : {10.0, 40.0, 90.0, 98.0}) {
                const QColor c = tonalColor(seed, 1.0, tone);
                QVERIFY2(c.lightnessF() > last, qPrintable(p.name));
                last = c.lightnessF();
            }
            // Tone 40 of a saturated seed keeps its hue.
            const QColor t40 = tonalColor(seed, 1.0, 40);
            // Hue lives on a 0 to 1 circle: a difference under 0.05, or over 0.95 where it wraps
            // around, counts as the same hue. Seeds at or below 0.5 saturation are not checked.
            if (seed.hslSaturationF() > 0.5)
                QVERIFY2(std::abs(t40.hslHueF() - seed.hslHueF()) < 0.05 ||
                             std::abs(t40.hslHueF() - seed.hslHueF()) > 0.95,
                         qPrintable(p.name));
        }
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
