import QtQuick
import QtQuick.Controls
import QavVozu

// A centred modal dialog known to the navigator, so Escape closes the topmost one. White,
// rounded, with the title in bold over a dimmed screen.
Dialog {
    id: dialog
    property bool canClose: true
    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: canClose ? Popup.CloseOnPressOutside : Popup.NoAutoClose
    padding: 24
    topPadding: 12
    font.family: "DejaVu Sans"
    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
    onOpened: Navigator.popupOpened(dialog)
    onClosed: Navigator.popupClosed(dialog)

    background: Rectangle {
        radius: 20
        color: "white"
    }
    header: Label {
        visible: dialog.title.length > 0
        text: dialog.title
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        font.pixelSize: Math.round(18 * QavVozuApp.textScale)
        font.bold: true
        color: QavTheme.ink
        wrapMode: Text.WordWrap
    }
    Overlay.modal: Rectangle {
        color: QavTheme.scrim
    }
}
