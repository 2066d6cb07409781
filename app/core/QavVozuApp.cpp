/*
 * Holds the app-wide text scale and chat darkness as a singleton shared with QML, and applies a
 * picked palette. Each setter emits only on a real change. pickPalette starts a coroutine that
 * switches the theme at once and then stores the palette's primary; a store failure is only
 * logged, and the switch stays.
 */
#include "QavVozuApp.h"
#include "QavTheme.h"
#include "base/Logging.h"
#include "services/Storage.h"
#include "services/StoreError.h"

QavVozuApp::QavVozuApp(QObject *parent)
    : QObject(parent) {}

QavVozuApp *QavVozuApp::instance() {
    static QavVozuApp *app = new QavVozuApp();
    return app;
}

QavVozuApp *QavVozuApp::create(QQmlEngine *, QJSEngine *) {
    // Marked C++-owned so the QML engine never deletes the object that instance() keeps handing
    // out.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void QavVozuApp::setTextScale(double scale) {
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    Q_EMIT textScaleChanged();
}

void QavVozuApp::setVozuDark(bool dark) {
    if (dark == m_vozuDark)
        return;
    m_vozuDark = dark;
    Q_EMIT vozuDarkChanged();
}

void QavVozuApp::pickPalette(int index) {
    pickPaletteTask(index);
}

QCoro::Task<> QavVozuApp::pickPaletteTask(int index) {
    const QList<QavPalette> &palettes = qavPalettes();
    if (index < 0 || index >= palettes.size())
        co_return;
    const QavPalette palette = palettes.at(index);
    QavTheme::instance()->setPalette(palette);
    try {
        co_await Storage::setThemeColor(qint64(palette.primary));
    } catch (const StoreError &e) {
        // The palette stays for this run; only its restore at next start is lost.
        qCWarning(lcApp) << "palette not stored:" << e.what();
    }
}
