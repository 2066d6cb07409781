import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// The secondary action of a screen: a rounded outline in the palette's colour.
Button {
    id: button
    flat: true
    Layout.alignment: Qt.AlignHCenter
    background: Rectangle {
        implicitHeight: 40
        radius: 20
        color: button.hovered || button.visualFocus ? Qt.alpha(QavTheme.primary, 0.08) : "transparent"
        border.width: 1.5
        border.color: QavTheme.primary
    }
}
