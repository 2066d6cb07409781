import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The dialog of a form: its fields (FormFields), the failure of the last save above the buttons,
// and a save button that turns into a spinner while the save runs.
// What the agent types goes straight into the form, so a failed save keeps it.
QavDialog {
    id: dialog
    objectName: "formDialogPopup"
    required property FormModel form
    signal saveRequested()
    parent: Overlay.overlay
    title: form.title
    width: Math.min(parent ? parent.width - 48 : 480, 480)

    onOpened: fields.focusFirst()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 14

        FormFields {
            id: fields
            Layout.fillWidth: true
            form: dialog.form
            onAccepted: dialog.saveRequested()
        }

        Label {
            objectName: "formFailure"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.form.failure
            color: QavTheme.error
            wrapMode: Text.WordWrap
        }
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
                objectName: "formCancel"
                flat: true
                text: qsTr("Cancelar")
                onClicked: dialog.reject()
            }
            PrimaryButton {
                objectName: "formSave"
                Layout.fillWidth: false
                text: dialog.form.saveText
                busy: dialog.form.busy
                onClicked: dialog.saveRequested()
            }
        }
    }
}
