import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// Asks before something that cannot be undone: "Cancelar", or the red confirming button.
// Any other way of closing it cancels.
QavDialog {
    id: dialog
    objectName: "confirmDialogPopup"
    property string text
    property string confirmText
    property var recordId: 0
    parent: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 400, 400)

    Label {
        objectName: "confirmText"
        width: dialog.availableWidth
        text: dialog.text
        wrapMode: Text.WordWrap
        color: QavTheme.inkSoft
        lineHeight: 1.15
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 20
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 8
            Button {
                objectName: "cancelButton"
                flat: true
                text: qsTr("Cancelar")
                onClicked: dialog.reject()
            }
            DangerButton {
                objectName: "confirmButton"
                text: dialog.confirmText
                onClicked: dialog.accept()
            }
        }
    }
}
