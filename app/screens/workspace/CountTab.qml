import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A tab of the workspace with its count in a pill; the selected one is underlined in white.
TabButton {
    id: tab
    property int count
    Accessible.name: text + " " + count

    contentItem: RowLayout {
        spacing: 6
        Item { Layout.fillWidth: true }
        Label {
            text: tab.text
            color: "white"
            opacity: tab.checked ? 1 : 0.75
            font.bold: true
            font.pixelSize: Math.round(14 * QavVozuApp.textScale)
        }
        Label {
            objectName: "countPill"
            text: tab.count
            color: "white"
            font.bold: true
            font.pixelSize: Math.round(11 * QavVozuApp.textScale)
            horizontalAlignment: Text.AlignHCenter
            leftPadding: 7
            rightPadding: 7
            topPadding: 1
            bottomPadding: 1
            Layout.minimumWidth: 22
            background: Rectangle {
                radius: height / 2
                color: Qt.alpha("white", tab.checked ? 0.3 : 0.18)
            }
        }
        Item { Layout.fillWidth: true }
    }
    background: Item {
        implicitHeight: 44
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 16
            height: 3
            radius: 1.5
            color: "white"
            visible: tab.checked
        }
    }
}
