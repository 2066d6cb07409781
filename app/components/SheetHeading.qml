import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// The small grey heading over a group of sheet rows.
Label {
    Layout.fillWidth: true
    leftPadding: 24
    topPadding: 10
    bottomPadding: 4
    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
    font.weight: Font.DemiBold
    font.letterSpacing: 0.8
    color: QavTheme.grey
}
