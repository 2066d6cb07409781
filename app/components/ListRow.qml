import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One row of a list page: a round badge with an icon, a title and a subtitle (plain text), the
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
    default property alias trailing: trailingRow.data

    width: ListView.view ? ListView.view.width : implicitWidth
    highlighted: ListView.isCurrentItem && ListView.view.activeFocus
    padding: 0
    Accessible.name: row.title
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
        Rectangle {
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
            Label {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                font.bold: row.boldTitle
                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                color: QavTheme.ink
                elide: Text.ElideRight
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.subtitle
                color: QavTheme.grey
                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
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
