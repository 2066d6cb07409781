#pragma once
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// One of the nine accent palettes the agent can pick.
struct QavPalette {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QColor primary READ primaryColor CONSTANT)
    Q_PROPERTY(QColor primaryDark READ primaryDarkColor CONSTANT)
    Q_PROPERTY(QColor primaryLight READ primaryLightColor CONSTANT)
public:
    QString name;
    quint32 primary = 0;
    quint32 primaryDark = 0;
    quint32 primaryLight = 0;

    QColor primaryColor() const { return QColor::fromRgba(primary); }
    QColor primaryDarkColor() const { return QColor::fromRgba(primaryDark); }
    QColor primaryLightColor() const { return QColor::fromRgba(primaryLight); }

    bool operator==(const QavPalette &) const = default;
};

// In the order the picker shows them; the first is the built-in palette.
const QList<QavPalette> &qavPalettes();

// The first palette whose primary equals `argb` in all 32 bits (alpha included).
std::optional<QavPalette> paletteByPrimary(qint64 argb);
