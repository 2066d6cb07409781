import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// Asked before an address over plain http gets the token: the agent decides, knowing why.
QavDialog {
    id: dialog
    required property AddServerScreen addServer
    objectName: "unencryptedQuestion"
    title: qsTr("Conexão não segura")
    width: Math.min(Overlay.overlay.width - 48, 440)
    RowLayout {
        width: dialog.availableWidth
        spacing: 12
        IconImage {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            sourceSize.width: 24
            sourceSize.height: 24
            source: Icons.url("lock_open")
            color: QavTheme.error
        }
        Label {
            Layout.fillWidth: true
            text: dialog.addServer.unencryptedQuestion
            wrapMode: Text.WordWrap
            color: QavTheme.inkSoft
            lineHeight: 1.15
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
                objectName: "cancelUnencryptedButton"
                flat: true
                text: qsTr("Cancelar")
                focus: true
                onClicked: dialog.reject()
            }
            DangerButton {
                objectName: "confirmUnencryptedButton"
                text: qsTr("Conectar mesmo assim")
                onClicked: dialog.accept()
            }
        }
    }
    onAccepted: dialog.addServer.confirmUnencrypted()
}
