import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// "Trocar de conta": the server's accounts, searchable by name; the current one is marked and
// choosing it only closes. The list is refreshed from the profile as the dialog opens.
QavDialog {
    id: dialog
    objectName: "accountSwitcher"
    required property ConversationsScreen screen
    title: qsTr("Trocar de conta")
    width: Math.min(420, parent ? parent.width - 32 : 420)
    height: Math.min(520, parent ? parent.height - 32 : 520)
    padding: 0
    topPadding: 4

    onAboutToShow: {
        search.text = "";
        dialog.screen.refreshAccounts();
    }
    onOpened: search.forceActiveFocus()

    function pickFirst() {
        if (accounts.count > 0)
            list.picked(accounts.accountIdAt(0));
    }

    AccountSwitcherModel {
        id: accounts
        accounts: dialog.screen.accounts
        query: search.text
        current: dialog.screen.accountId
    }

    IconButton {
        parent: dialog.header
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 12
        tip: qsTr("Fechar")
        icon.source: Icons.url("close")
        onClicked: dialog.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "switcherHost"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: dialog.screen.serverHost
            color: QavTheme.grey
            elide: Text.ElideRight
        }

        TextField {
            id: search
            objectName: "accountSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 4
            placeholderText: qsTr("Buscar conta pelo nome…")
            Accessible.name: placeholderText
            // Down walks into the rows from the first; Enter takes the first match.
            Keys.onDownPressed: {
                list.currentIndex = 0;
                list.forceActiveFocus();
            }
            Keys.onReturnPressed: dialog.pickFirst()
            Keys.onEnterPressed: dialog.pickFirst()
        }

        Label {
            objectName: "noAccountFound"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: accounts.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nenhuma conta encontrada")
            color: QavTheme.grey
        }

        PickerList {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: accounts
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            // Up from the first row goes back to the search.
            Keys.onUpPressed: event => {
                if (list.currentIndex <= 0)
                    search.forceActiveFocus();
                else
                    event.accepted = false;
            }
            onPicked: value => {
                dialog.close();
                dialog.screen.switchAccount(value);
            }
            delegate: ItemDelegate {
                id: row
                objectName: "accountRow"
                required property double accountId
                required property string name
                required property string detail
                required property bool current
                width: ListView.view.width
                leftPadding: 20
                rightPadding: 20
                topPadding: 10
                bottomPadding: 10
                highlighted: ListView.isCurrentItem && ListView.view.activeFocus
                Accessible.name: name + ", " + detail
                background: Rectangle {
                    color: row.highlighted ? Qt.alpha(QavTheme.primary, 0.1)
                         : row.hovered ? Qt.alpha(QavTheme.primary, 0.05) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 20
                        color: row.current ? QavTheme.primary : QavTheme.softTile
                        IconImage {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            sourceSize.width: 44
                            sourceSize.height: 44
                            color: row.current ? "white" : QavTheme.primary
                            source: Icons.url("business")
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "accountName"
                            Layout.fillWidth: true
                            text: row.name
                            font.bold: row.current
                            elide: Text.ElideRight
                            color: QavTheme.ink
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.detail
                            elide: Text.ElideRight
                            color: QavTheme.grey
                            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                        }
                    }
                    IconImage {
                        objectName: "currentMark"
                        visible: row.current
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        sourceSize.width: 40
                        sourceSize.height: 40
                        color: QavTheme.primary
                        source: Icons.url("check")
                    }
                }
                onClicked: (row.ListView.view as PickerList).picked(row.accountId)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
