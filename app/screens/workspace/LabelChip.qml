import QtQuick
import QtQuick.Controls
import QavVozu

// One label of a conversation, as a small chip.
Rectangle {
    id: chip
    objectName: "labelChip"
    property alias text: label.text
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.alpha(QavTheme.primary, 0.1)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Label {
        id: label
        anchors.centerIn: parent
        color: QavTheme.primaryDark
        font.pixelSize: Math.round(11 * QavVozuApp.textScale)
        font.bold: true
    }
}
