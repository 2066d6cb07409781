import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The attach sheet: slides up from the bottom with rounded top corners. A desktop has no
// camera picker, so "Câmera" is shown but disabled with the reason under it.
Popup {
    id: sheet
    objectName: "attachSheet"
    signal galleryChosen()
    signal fileChosen()

    parent: Overlay.overlay
    modal: true
    width: Math.min(480, parent ? parent.width : 480)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 24
    bottomPadding: 16
    closePolicy: Popup.CloseOnPressOutside
    font.family: "DejaVu Sans"
    font.pixelSize: Math.round(15 * QavVozuApp.textScale)

    // Known to the navigator from the start of the slide, so an early Escape closes it too.
    onAboutToShow: Navigator.popupOpened(sheet)
    onOpened: gallery.forceActiveFocus()
    onClosed: Navigator.popupClosed(sheet)

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            to: sheet.parent ? sheet.parent.height - sheet.height : 0
            duration: 220
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "y"
            to: sheet.parent ? sheet.parent.height : 0
            duration: 160
            easing.type: Easing.InCubic
        }
    }

    background: Item {
        clip: true
        Rectangle {
            // Rounded at the top only: the bottom corners hang below the sheet.
            width: parent.width
            height: parent.height + radius
            radius: 20
            color: "white"
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 36
            height: 4
            radius: 2
            color: QavTheme.handleSoft
        }
    }

    Overlay.modal: Rectangle {
        color: QavTheme.scrim
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SheetItem {
            objectName: "attachCamera"
            title: qsTr("Câmera")
            subtitle: qsTr("Indisponível no computador")
            iconName: "photo_camera"
            enabled: false
        }
        SheetItem {
            id: gallery
            objectName: "attachGallery"
            title: qsTr("Galeria")
            iconName: "photo_library"
            onClicked: {
                sheet.close();
                sheet.galleryChosen();
            }
        }
        SheetItem {
            objectName: "attachFile"
            title: qsTr("Arquivo")
            iconName: "insert_drive_file"
            onClicked: {
                sheet.close();
                sheet.fileChosen();
            }
        }
    }
}
