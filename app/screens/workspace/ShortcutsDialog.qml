import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// "Atalhos do teclado": every shortcut of the workspace and the open conversation, by section.
QavDialog {
    id: dialog
    objectName: "shortcutsDialog"
    title: qsTr("Atalhos do teclado")
    width: Math.min(460, parent ? parent.width - 32 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    padding: 0
    topPadding: 4
    bottomPadding: 16

    onOpened: closeButton.forceActiveFocus()

    IconButton {
        id: closeButton
        objectName: "shortcutsClose"
        parent: dialog.header
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 12
        tip: qsTr("Fechar")
        icon.source: Icons.url("close")
        onClicked: dialog.close()
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: column.implicitHeight
        implicitHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0
            Repeater {
                model: Shortcuts.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    SheetHeading {
                        text: section.modelData.title
                    }
                    Repeater {
                        model: section.modelData.entries
                        delegate: RowLayout {
                            id: entry
                            required property var modelData
                            objectName: "shortcut_" + entry.modelData.id
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            Layout.topMargin: 5
                            Layout.bottomMargin: 5
                            spacing: 16
                            Label {
                                Layout.fillWidth: true
                                text: entry.modelData.text
                                color: QavTheme.ink
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "shortcutKeys"
                                text: entry.modelData.keys
                                color: QavTheme.ink
                                font.family: "DejaVu Sans Mono"
                                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                                font.bold: true
                                leftPadding: 8
                                rightPadding: 8
                                topPadding: 3
                                bottomPadding: 3
                                background: Rectangle {
                                    radius: 6
                                    color: QavTheme.softTile
                                    border.width: 1
                                    border.color: Qt.darker(QavTheme.softTile, 1.08)
                                }
                            }
                        }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 12
                text: qsTr("As teclas sem Ctrl ou Alt não agem enquanto você digita; Esc sai da caixa de mensagem.")
                wrapMode: Text.WordWrap
                color: QavTheme.grey
                font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
            }
        }
    }
}
