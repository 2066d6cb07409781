import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A contact as a screen of its own, opened from the contacts list: "Contato" with the way back
// and, where the agent may delete, the bin.
Page {
    id: page
    objectName: "contactPage"
    property ConversationsScreen workspace
    property var contactId: 0
    property bool deleteAllowed: false
    readonly property ContactScreen contact: ContactScreen {
        session: page.workspace ? page.workspace.session : null
        contactId: page.contactId
    }
    background: Rectangle { color: QavTheme.background }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            IconButton {
                objectName: "backButton"
                tip: qsTr("Voltar")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("arrow_back")
                onClicked: Navigator.closeScreen(page)
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: qsTr("Contato")
                color: QavTheme.scheme.topBarForeground
                font.bold: true
                font.pixelSize: Math.round(QavTheme.scheme.topBarTitleSize * QavVozuApp.textScale)
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "deleteIconButton"
                visible: page.deleteAllowed && page.contact.ready
                tip: qsTr("Excluir contato")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("delete")
                onClicked: body.askDelete()
            }
        }
    }

    ContactView {
        id: body
        anchors.fill: parent
        screen: page.contact
        workspace: page.workspace
        deleteAllowed: page.deleteAllowed
        onFinished: Navigator.closeScreen(page)
    }
}
