import QtQuick.Controls
import QavVozu

// A centred modal dialog known to the navigator, so Escape closes the topmost one.
Dialog {
    id: dialog
    property bool canClose: true
    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: canClose ? Popup.CloseOnPressOutside : Popup.NoAutoClose
    onOpened: Navigator.popupOpened(dialog)
    onClosed: Navigator.popupClosed(dialog)
}
