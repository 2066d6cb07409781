import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One row of a list page: a round badge with an icon (or, given an `avatarInitial`, a person's
// Avatar), a title with an optional small chip after it and a subtitle (plain text), the
// screen's buttons at the right, a thin divider below. A click, or Enter on the current row,
// opens the record (`recordId`).
ItemDelegate {
    id: row
    required property int index
    required property var recordId
    property string title
    property string subtitle
    property url iconSource
    property color iconColor: QavTheme.primary
    property bool boldTitle: true
    // A person's avatar instead of the icon: the initial, the picture's checked address, online.
    // (Named apart from the roles a delegate reads, which would shadow them.)
    property string avatarInitial
    property string avatarSource
    property bool avatarOnline: false
    // A word in a small yellow chip after the title ("pendente"); none when empty.
    property string chip
    property int subtitleLines: 2
    default property alias trailing: trailingRow.data

    width: ListView.view ? ListView.view.width : implicitWidth
    highlighted: ListView.isCurrentItem && ListView.view.activeFocus
    padding: 0
    Accessible.name: row.chip.length > 0 ? row.title + ", " + row.chip : row.title
    // A pooled row is only culled by the view: hidden, it can take no click, focus or reading.
    ListView.onPooled: row.visible = false
    ListView.onReused: row.visible = true
    onClicked: {
        ListView.view.currentIndex = row.index;
        (ListView.view as RecordListView)?.activated(row.recordId);
    }

    background: Rectangle {
        color: row.highlighted ? Qt.alpha(QavTheme.primary, 0.10)
             : row.hovered ? Qt.alpha(QavTheme.primary, 0.05) : "transparent"
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 72
            height: 1
            color: QavTheme.softTile
        }
    }

    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        spacing: 14
        Item { implicitWidth: 2 }
        Avatar {
            objectName: "rowAvatar"
            visible: row.avatarInitial.length > 0
            Layout.alignment: Qt.AlignVCenter
            initial: row.avatarInitial
            source: row.avatarSource
            online: row.avatarOnline
        }
        Rectangle {
            visible: row.avatarInitial.length === 0
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.alpha(row.iconColor, 0.18)
            IconImage {
                anchors.centerIn: parent
                width: 22
                height: 22
                sourceSize.width: 44
                sourceSize.height: 44
                source: row.iconSource
                color: row.iconColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 2
            // The title as wide as its text, so the chip follows it; elided when room runs out.
            Item {
                id: titleRow
                Layout.fillWidth: true
                implicitHeight: Math.max(titleText.implicitHeight, chip.visible ? chip.implicitHeight : 0)
                Label {
                    id: titleText
                    objectName: "rowTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, titleRow.width - (chip.visible ? chip.width + 8 : 0))
                    text: row.title
                    font.bold: row.boldTitle
                    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                    color: QavTheme.ink
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: chip
                    objectName: "rowChip"
                    visible: row.chip.length > 0
                    x: titleText.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + 14
                    height: chipText.implicitHeight + 4
                    implicitHeight: height
                    radius: height / 2
                    color: Qt.alpha(QavTheme.warning, 0.2)
                    Label {
                        id: chipText
                        anchors.centerIn: parent
                        text: row.chip
                        color: QavTheme.noteInk
                        font.bold: true
                        font.pixelSize: Math.round(11 * QavVozuApp.textScale)
                    }
                }
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.subtitle
                color: QavTheme.grey
                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                elide: Text.ElideRight
                maximumLineCount: row.subtitleLines
                wrapMode: row.subtitleLines > 1 ? Text.Wrap : Text.NoWrap
            }
        }
        RowLayout {
            id: trailingRow
            spacing: 2
        }
        Item { implicitWidth: 4 }
    }
    // qmllint enable deferred-property-id
}
