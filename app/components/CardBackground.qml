import QtQuick
import QavVozu

// A card's surface: white, rounded, with a hairline edge so it reads on the light background.
Rectangle {
    radius: QavTheme.scheme.cardRadius
    color: QavTheme.scheme.cardBackground
    border.color: Qt.darker(QavTheme.softTile, 1.03)
}
