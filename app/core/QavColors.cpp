/*
 * Holds one process-wide colour object that C++ and QML share; it starts on the first palette and
 * signals only when a different palette is set.
 */
#include "QavColors.h"

QavColors::QavColors(QObject *parent)
    : QObject(parent)
    , m_palette(qavPalettes().first()) {}

QavColors *QavColors::instance() {
    static QavColors *colors = new QavColors();
    return colors;
}

QavColors *QavColors::create(QQmlEngine *, QJSEngine *) {
    // C++ ownership keeps the QML engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QVariantList QavColors::palettes() {
    QVariantList out;
    for (const QavPalette &p : qavPalettes())
        out.append(QVariant::fromValue(p));
    return out;
}

void QavColors::setPalette(const QavPalette &p) {
    if (p == m_palette)
        return;
    m_palette = p;
    Q_EMIT paletteChanged();
}
