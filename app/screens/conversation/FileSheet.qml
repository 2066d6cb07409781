import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// What to do with a file attachment: open it with the desktop's opener or keep it in the
// downloads folder. Slides up from the bottom; Escape or a click outside closes it. The file's
// name and type come first, so a program sent as a document shows what it is before "Abrir".
Popup {
    id: sheet
    objectName: "fileSheet"
    property string url
    property AttachmentActions actions
    readonly property var details: actions ? actions.fileDetails(url) : ({})

    parent: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(480, parent ? parent.width : 480)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 10
    bottomPadding: 14
    closePolicy: Popup.CloseOnPressOutside
    onOpened: Navigator.popupOpened(sheet)
    onClosed: {
        Navigator.popupClosed(sheet);
        sheet.destroy();
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120 }
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -20
            radius: 20
            color: "white"
        }
    }
    Overlay.modal: Rectangle {
        color: QavTheme.scrim
    }

    contentItem: ColumnLayout {
        spacing: 0
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            implicitWidth: 36
            implicitHeight: 4
            radius: 2
            color: QavTheme.handle
        }
        Label {
            Layout.fillWidth: true
            leftPadding: 24
            bottomPadding: 8
            text: qsTr("Arquivo")
            font.bold: true
            font.pixelSize: Math.round(18 * QavVozuApp.textScale)
            color: QavTheme.ink
        }
        Control {
            Layout.fillWidth: true
            // The file's icon lines up with the icons of the rows below.
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 6
            padding: 10
            leftPadding: 12
            rightPadding: 12
            background: Rectangle {
                radius: 12
                color: QavTheme.paleTile
            }
            contentItem: RowLayout {
                spacing: 12
                IconImage {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: 26
                    Layout.preferredHeight: 26
                    sourceSize.width: 52
                    sourceSize.height: 52
                    source: Icons.url("insert_drive_file")
                    color: QavTheme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 1
                    Label {
                        objectName: "fileNameLabel"
                        Layout.fillWidth: true
                        text: sheet.details.name ?? ""
                        // The end carries the extension, so a long name gives up its middle.
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.weight: Font.DemiBold
                        font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                        color: QavTheme.ink
                    }
                    Label {
                        objectName: "fileTypeLabel"
                        Layout.fillWidth: true
                        text: sheet.details.type ?? ""
                        elide: Text.ElideRight
                        font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
                        color: QavTheme.inkMuted
                    }
                }
            }
        }
        SheetRow {
            objectName: "openFileRow"
            text: qsTr("Abrir")
            icon.source: Icons.url("open_in_new")
            onClicked: {
                const actions = sheet.actions;
                const url = sheet.url;
                sheet.close();
                if (actions)
                    actions.openExternally(url);
            }
        }
        SheetRow {
            objectName: "saveFileRow"
            text: qsTr("Salvar em Downloads")
            icon.source: Icons.url("download")
            onClicked: {
                const actions = sheet.actions;
                const url = sheet.url;
                sheet.close();
                if (actions)
                    actions.saveToDownloads(url);
            }
        }
    }

    component SheetRow: ItemDelegate {
        Layout.fillWidth: true
        leftPadding: 24
        rightPadding: 24
        topPadding: 14
        bottomPadding: 14
        icon.width: 22
        icon.height: 22
        icon.color: QavTheme.primary
        font.pixelSize: Math.round(15 * QavVozuApp.textScale)
        Accessible.name: text
    }
}
