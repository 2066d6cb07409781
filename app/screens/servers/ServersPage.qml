import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// The stored servers and their accounts: add a server, remove one, open an account.
Page {
    id: page
    objectName: "serversPage"
    background: Rectangle { color: QavTheme.background }

    header: TopBar {
        title: QavVozuApp.title
        showLogo: true
    }

    ServersScreen {
        id: screen
        Component.onCompleted: load()
        onAddServerRequested: Navigator.open("addServer", { servers: screen })
        onRemoveRequested: (serverId, host) => {
            removeDialog.serverId = serverId;
            removeDialog.host = host;
            removeDialog.open();
        }
        onWorkspaceRequested: (serverId, accountId, serverHost, accountName) => {
            Navigator.open("workspace", { serverId: serverId, accountId: accountId,
                                          serverHost: serverHost, accountName: accountName });
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screen.loading
        visible: running
        Accessible.name: qsTr("Carregando")
    }

    // No server stored.
    ColumnLayout {
        objectName: "emptyState"
        visible: !screen.loading && screen.servers.count === 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 120
            implicitHeight: 120
            radius: 60
            color: Qt.alpha(QavTheme.primaryLight, 0.25)
            Image {
                anchors.centerIn: parent
                width: 72
                height: 72
                source: "qrc:/qt/qml/QavVozu/assets/images/qav_logo.png"
                sourceSize.width: 144
                sourceSize.height: 144
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Logotipo QAV VOZU")
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nenhum servidor cadastrado")
            font.pixelSize: Math.round(20 * QavVozuApp.textScale)
            font.bold: true
            color: QavTheme.ink
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Adicione um servidor Chatwoot com URL e token para começar.")
            color: QavTheme.grey
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "addServerButton"
            Layout.fillWidth: true
            Layout.topMargin: 28
            text: qsTr("Adicionar servidor")
            icon.source: Icons.url("plus")
            onClicked: screen.addServer()
        }
    }

    ServerList {
        id: list
        objectName: "serverList"
        visible: !screen.loading && screen.servers.count > 0
        anchors.fill: parent
        topMargin: 8
        bottomMargin: 96 // room under the last card for the floating button
        spacing: 12
        clip: true
        model: screen.servers
        boundsBehavior: Flickable.DragOverBounds
        Accessible.role: Accessible.List
        Accessible.name: qsTr("MEUS SERVIDORES")
        ScrollBar.vertical: ScrollBar {}

        readonly property real pull: Math.max(0, -(contentY - originY) - topMargin)
        readonly property bool pulledEnough: pull > 72
        onDragEnded: if (pulledEnough) screen.load()
        onRemoveClicked: serverId => screen.removeServer(serverId)
        onAccountClicked: (serverId, accountId) => screen.openAccount(serverId, accountId)

        header: Item {
            width: parent ? parent.width : 0
            implicitHeight: caption.implicitHeight + 24
            Label {
                id: caption
                x: 16 + Math.max(0, (parent.width - 32 - 640) / 2) + 4
                y: 12
                text: qsTr("MEUS SERVIDORES")
                color: QavTheme.grey
                font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                font.bold: true
                font.letterSpacing: 1.2
            }
        }

        delegate: Item {
            id: slot
            required property string serverId
            required property string host
            required property string agentName
            required property bool unencrypted
            required property VozuAccountsModel accounts
            width: ListView.view.width
            implicitHeight: card.implicitHeight

            ServerCard {
                id: card
                objectName: "serverCard"
                width: Math.min(slot.width - 32, 640)
                x: (slot.width - width) / 2
                serverId: slot.serverId
                host: slot.host
                agentName: slot.agentName
                unencrypted: slot.unencrypted
                accounts: slot.accounts
                onRemoveClicked: (slot.ListView.view as ServerList).removeClicked(slot.serverId)
                onAccountClicked: accountId => (slot.ListView.view as ServerList).accountClicked(slot.serverId, accountId)
            }
        }
    }

    // Pull-to-refresh cue above the first card.
    Rectangle {
        visible: list.visible && list.pull > 8
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(list.pull, 96) - height - 4
        width: 36
        height: 36
        radius: 18
        color: "white"
        border.color: QavTheme.softTile
        rotation: list.pull * 3
        opacity: Math.min(1, list.pull / 72)
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize.width: 20
            sourceSize.height: 20
            source: Icons.url("arrow_back")
            rotation: -90
            opacity: list.pulledEnough ? 1 : 0.5
        }
    }

    RoundButton {
        objectName: "addServerFab"
        visible: list.visible
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        radius: 16
        leftPadding: 20
        rightPadding: 24
        spacing: 10
        text: qsTr("SERVIDOR")
        display: AbstractButton.TextBesideIcon
        icon.source: Icons.url("plus")
        font.bold: true
        font.letterSpacing: 0.8
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTr("Adicionar servidor")
        onClicked: screen.addServer()
    }

    QavDialog {
        id: removeDialog
        objectName: "removeDialog"
        property string serverId
        property string host
        title: qsTr("Remover servidor")
        width: Math.min(page.width - 48, 400)

        Label {
            width: removeDialog.availableWidth
            text: qsTr("Remover \"%1\" e suas contas salvas?").arg(removeDialog.host)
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
                    objectName: "cancelRemoveButton"
                    flat: true
                    text: qsTr("Cancelar")
                    onClicked: removeDialog.reject()
                }
                DangerButton {
                    objectName: "confirmRemoveButton"
                    text: qsTr("Remover")
                    onClicked: removeDialog.accept()
                }
            }
        }
        onAccepted: screen.removeConfirmed(serverId)
    }
}
