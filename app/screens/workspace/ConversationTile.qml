import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One conversation of a tab: in selection mode its check circle, then the avatar with channel
// badge and online dot, name and time, preview and unread pill, up to three label chips.
ItemDelegate {
    id: tile
    required property var conversationId
    required property string contactName
    required property string avatarUrl
    required property bool online
    required property string previewText
    required property int unreadCount
    required property var labels
    required property string timeText
    required property string initial
    required property string channelIcon
    required property string channelType
    property bool active: false
    property bool selecting: false
    property bool selected: false

    readonly property bool unread: unreadCount > 0
    width: ListView.view ? ListView.view.width : implicitWidth
    padding: 0
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    Accessible.name: contactName
    Accessible.checkable: selecting
    Accessible.checked: selected

    background: Rectangle {
        color: tile.selected ? Qt.alpha(QavTheme.primary, 0.12)
             : tile.active ? Qt.alpha(QavTheme.primary, 0.08)
             : tile.hovered ? Qt.alpha(QavTheme.primary, 0.04) : "white"
    }

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            objectName: "selectionCheck"
            visible: tile.selecting
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: tile.selected ? QavTheme.primary : "transparent"
            border.width: tile.selected ? 0 : 2
            border.color: QavTheme.grey
            IconImage {
                anchors.centerIn: parent
                visible: tile.selected
                width: 16
                height: 16
                sourceSize.width: 32
                sourceSize.height: 32
                color: "white"
                source: Icons.url("check")
            }
        }

        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 48
            implicitHeight: 48

            Rectangle {
                anchors.fill: parent
                radius: 24
                color: QavTheme.primaryLight
                clip: true
                // Under the picture, so it shows while the picture loads or when it fails.
                Label {
                    anchors.centerIn: parent
                    text: tile.initial
                    color: "white"
                    font.bold: true
                    font.pixelSize: Math.round(19 * QavVozuApp.textScale)
                }
                Image {
                    anchors.fill: parent
                    visible: tile.avatarUrl.length > 0
                    source: tile.avatarUrl
                    sourceSize.width: 96
                    sourceSize.height: 96
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            Rectangle {
                objectName: "channelBadge"
                x: parent.width - width + 3
                y: parent.height - height + 3
                width: 20
                height: 20
                radius: 10
                color: QavTheme.channelColor(tile.channelType)
                border.color: "white"
                border.width: 2
                IconImage {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    sourceSize.width: 22
                    sourceSize.height: 22
                    color: "white"
                    source: Icons.url(tile.channelIcon)
                }
            }
            Rectangle {
                objectName: "onlineDot"
                visible: tile.online
                x: parent.width - width + 1
                y: -1
                width: 13
                height: 13
                radius: 6.5
                color: QavTheme.success
                border.color: "white"
                border.width: 2
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: tile.contactName
                    font.bold: true
                    elide: Text.ElideRight
                    color: QavTheme.ink
                }
                Label {
                    objectName: "timeText"
                    text: tile.timeText
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                    font.bold: tile.unread
                    color: tile.unread ? QavTheme.primary : QavTheme.grey
                }
            }
            RowLayout {
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: tile.previewText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: QavTheme.grey
                    font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                }
                Label {
                    objectName: "unreadPill"
                    visible: tile.unread
                    text: tile.unreadCount
                    color: "white"
                    font.bold: true
                    font.pixelSize: Math.round(11 * QavVozuApp.textScale)
                    horizontalAlignment: Text.AlignHCenter
                    leftPadding: 6
                    rightPadding: 6
                    topPadding: 2
                    bottomPadding: 2
                    Layout.minimumWidth: 20
                    background: Rectangle {
                        radius: height / 2
                        color: QavTheme.primary
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 3
                visible: tile.labels.length > 0
                spacing: 6
                Repeater {
                    model: tile.labels
                    LabelChip {
                        required property string modelData
                        text: modelData
                    }
                }
            }
        }
    }
}
