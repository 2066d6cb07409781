import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// An agent in a transfer sheet: the round avatar with the name's initial and, when online, a
// green dot; the name; "online" in green or "offline" in grey.
ItemDelegate {
    id: row
    property string name
    property string initial
    property bool online

    Layout.fillWidth: true
    // Delegates take no focus by default; in a sheet the keyboard walks the rows.
    focusPolicy: Qt.StrongFocus
    leftPadding: 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 8
    text: name
    Accessible.name: name + ", " + (online ? "online" : "offline")

    background: Rectangle {
        color: row.down ? Qt.alpha(QavTheme.primary, 0.16)
             : row.hovered || row.visualFocus ? Qt.alpha(QavTheme.primary, 0.08) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 16
        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: QavTheme.primaryLight
                Label {
                    anchors.centerIn: parent
                    text: row.initial
                    color: "white"
                    font.bold: true
                    font.pixelSize: Math.round(16 * QavVozuApp.textScale)
                }
            }
            Rectangle {
                objectName: "onlineDot"
                visible: row.online
                width: 12
                height: 12
                radius: 6
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                color: QavTheme.success
                border.width: 2
                border.color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                color: QavTheme.ink
            }
            Label {
                text: row.online ? "online" : "offline"
                font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                color: row.online ? QavTheme.success : QavTheme.grey
            }
        }
    }
}
