import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One stored server: its host and agent, a delete button, and one line per account.
Frame {
    id: card
    required property string serverId
    required property string host
    required property string agentName
    required property bool unencrypted
    required property VozuAccountsModel accounts
    signal removeClicked
    signal accountClicked(double accountId)

    padding: 0
    background: CardBackground {}
    Accessible.role: Accessible.Grouping
    Accessible.name: unencrypted ? qsTr("%1, conexão não segura").arg(host) : host

    ColumnLayout {
        width: card.availableWidth
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.rightMargin: 8
            spacing: 14
            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: Qt.alpha(QavTheme.primary, 0.12)
                IconImage {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    sourceSize.width: 24
                    sourceSize.height: 24
                    source: Icons.url("server")
                    color: QavTheme.primary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.host
                    font.bold: true
                    font.pixelSize: Math.round(16 * QavVozuApp.textScale)
                    color: QavTheme.ink
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.agentName.length > 0
                    text: card.agentName
                    color: QavTheme.grey
                    font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                    elide: Text.ElideRight
                }
                RowLayout {
                    objectName: "unencryptedMark"
                    visible: card.unencrypted
                    spacing: 4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: unencryptedText.text
                    IconImage {
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        sourceSize.width: 16
                        sourceSize.height: 16
                        source: Icons.url("lock_open")
                        color: QavTheme.error
                    }
                    Label {
                        id: unencryptedText
                        text: qsTr("Conexão não segura (http)")
                        color: QavTheme.error
                        font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                    }
                }
            }
            IconButton {
                objectName: "removeServerButton"
                icon.source: Icons.url("delete")
                tip: qsTr("Remover servidor")
                onClicked: card.removeClicked()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: QavTheme.softTile
        }

        AccountList {
            Layout.fillWidth: true
            implicitHeight: contentHeight
            interactive: false
            model: card.accounts
            onPicked: accountId => card.accountClicked(accountId)
            Accessible.role: Accessible.List
            Accessible.name: card.host
            delegate: ItemDelegate {
                id: line
                required property double accountId
                required property string name
                required property int index
                objectName: "accountLine"
                width: ListView.view.width
                leftPadding: 16
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                text: name
                Accessible.name: name
                background: Rectangle {
                    color: line.down ? Qt.alpha(QavTheme.primary, 0.12)
                         : line.hovered || line.visualFocus ? Qt.alpha(QavTheme.primary, 0.06) : "transparent"
                    radius: line.index === line.ListView.view.count - 1 ? QavTheme.scheme.cardRadius : 0
                }
                contentItem: RowLayout {
                    spacing: 14
                    IconImage {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize.width: 22
                        sourceSize.height: 22
                        source: Icons.url("business")
                        color: QavTheme.primary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: line.name
                        color: QavTheme.ink
                        elide: Text.ElideRight
                    }
                    IconImage {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize.width: 22
                        sourceSize.height: 22
                        source: Icons.url("chevron_right")
                        color: QavTheme.grey
                    }
                }
                onClicked: (line.ListView.view as AccountList).picked(line.accountId)
            }
        }
    }
}
