import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One canned response: lightning, "/code" in bold and the content on at most two lines.
ItemDelegate {
    id: row
    objectName: "cannedRow"
    required property var modelData
    property bool dark: false
    signal picked(string content)

    readonly property string shortCode: modelData.shortCode
    readonly property string content: modelData.content

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    text: "/" + shortCode
    Accessible.name: "/" + shortCode + " " + content
    onClicked: row.picked(row.content)

    background: Rectangle {
        color: row.down ? Qt.alpha(QavTheme.primary, 0.16)
             : row.hovered || row.visualFocus ? Qt.alpha(QavTheme.primary, 0.08) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12
        IconImage {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            sourceSize.width: 36
            sourceSize.height: 36
            color: QavTheme.caution
            source: Icons.url("bolt")
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: "/" + row.shortCode
                font.bold: true
                font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                color: QavTheme.chat(row.dark).ink
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: row.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                color: QavTheme.chat(row.dark).inkMuted
            }
        }
    }
}
