import QtQuick
import QavVozu

// A card's surface: white, rounded, with a hairline edge so it reads on the light background.
Rectangle {
    radius: QavVozuApp.theme.cardRadius
    color: QavVozuApp.theme.cardBackground
    border.color: Qt.darker(QavColors.softTile, 1.03)
}
