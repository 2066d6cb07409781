/*
 * Exposes the current accent palette and a set of fixed colours to QML as a singleton. The three
 * primary properties read m_palette and notify through paletteChanged. The other colours are
 * constants kept as ARGB integers and turned into a QColor on each read. instance() and create()
 * give C++ and QML the same object.
 */
#pragma once
#include "QavPalette.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The current palette, read directly by screens, and the fixed colours many screens share.
class QavColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY paletteChanged)
    Q_PROPERTY(QColor primaryDark READ primaryDark NOTIFY paletteChanged)
    Q_PROPERTY(QColor primaryLight READ primaryLight NOTIFY paletteChanged)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor softTile READ softTile CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QVariantList palettes READ palettes CONSTANT)
public:
    // ARGB with alpha in the top byte, as QColor::fromRgba reads them; all five are fully opaque.
    static constexpr quint32 kBackground = 0xFFFAF9FE;
    static constexpr quint32 kError = 0xFFE11D48;
    static constexpr quint32 kGrey = 0xFF94A3B8;
    static constexpr quint32 kSoftTile = 0xFFF0EDF5;
    static constexpr quint32 kSuccess = 0xFF00B894;

    static QavColors *instance();
    static QavColors *create(QQmlEngine *, QJSEngine *);

    // The palette's values are ARGB too, so its alpha byte is kept.
    QColor primary() const { return QColor::fromRgba(m_palette.primary); }
    QColor primaryDark() const { return QColor::fromRgba(m_palette.primaryDark); }
    QColor primaryLight() const { return QColor::fromRgba(m_palette.primaryLight); }
    static QColor background() { return QColor::fromRgba(kBackground); }
    static QColor error() { return QColor::fromRgba(kError); }
    static QColor grey() { return QColor::fromRgba(kGrey); }
    static QColor softTile() { return QColor::fromRgba(kSoftTile); }
    static QColor success() { return QColor::fromRgba(kSuccess); }
    static QVariantList palettes();

    const QavPalette &palette() const { return m_palette; }
    void setPalette(const QavPalette &p);

Q_SIGNALS:
    void paletteChanged();

private:
    // Private, so instance() is the only way to get one.
    explicit QavColors(QObject *parent = nullptr);
    QavPalette m_palette;
};
