import QtQuick
import QtQuick.Controls
import QavVozu

// One label of a conversation, as a small chip.
Rectangle {
    id: chip
    objectName: "labelChip"
    property alias text: label.text
    implicitWidth: label.implicitWidth + 16
    // A long label stops at the row's edge, elided.
    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.alpha(QavTheme.primary, 0.1)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Label {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 16)
        elide: Text.ElideRight
        color: QavTheme.primaryDark
        font.pixelSize: Math.round(11 * QavVozuApp.textScale)
        font.bold: true
    }
}
