import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QavVozu

// A compact attachment chip: the label in the bubble's text colour, semi-bold, over that colour
// at 12 %, with a small download icon. An inert chip stands in for something that cannot open.
AbstractButton {
    id: chip
    objectName: "fileChip"
    property string label
    property color tint: "#1E1B2E"
    property bool inert: false

    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    hoverEnabled: !inert
    focusPolicy: inert ? Qt.NoFocus : Qt.StrongFocus
    Accessible.name: label

    contentItem: Row {
        spacing: 6
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: chip.tint
            font.weight: Font.DemiBold
            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
        }
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            visible: !chip.inert
            width: 16
            height: 16
            sourceSize.width: 32
            sourceSize.height: 32
            source: "qrc:/qt/qml/QavVozu/assets/icons/download.svg"
            color: chip.tint
        }
    }
    background: Rectangle {
        radius: 8
        color: Qt.alpha(chip.tint, chip.hovered || chip.visualFocus ? 0.2 : 0.12)
    }
    HoverHandler { cursorShape: chip.inert ? Qt.ArrowCursor : Qt.PointingHandCursor }
}
