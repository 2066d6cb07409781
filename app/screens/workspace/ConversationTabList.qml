import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QavVozu

// The content of one tab: its rows after the "me" and search filters, a spinner while the
// first load runs, the empty state, and pull-to-refresh of this tab alone.
Item {
    id: tabList
    required property ConversationsScreen screen
    required property string tab
    required property ConversationListModel source
    property string query
    property bool wide: false
    signal conversationOpened(var conversationId)

    readonly property bool loading: screen.tabs.loading[tab] === true
    readonly property bool refreshing: screen.tabs.refreshing[tab] === true

    // The conversation next to `conversationId` in this tab as shown (Alt+Up, Alt+Down); 0 for none.
    function neighbour(conversationId: double, step: int): double {
        return rows.neighbourId(conversationId, step);
    }
    // The conversations shown, in order ("Selecionar todos").
    function shownIds(): var {
        return rows.shownIds();
    }
    readonly property int shownCount: rows.count
    // Scrolls the list just enough to show the conversation.
    function reveal(conversationId: double) {
        const row = rows.rowOfId(conversationId);
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain);
    }

    ConversationFilterModel {
        id: rows
        source: tabList.source
        query: tabList.query
        assigneeId: tabList.tab === "me" ? tabList.screen.agentId : 0
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: tabList.loading && tabList.source.count === 0
        visible: running
        Accessible.name: qsTr("Carregando")
    }

    Column {
        objectName: "emptyTab"
        anchors.centerIn: parent
        visible: !(tabList.loading && tabList.source.count === 0) && rows.count === 0
        spacing: 14
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            sourceSize.width: 128
            sourceSize.height: 128
            color: Qt.alpha(QavTheme.grey, 0.6)
            source: Icons.url("bubble")
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Nenhuma conversa nesse filtro")
            color: QavTheme.grey
        }
    }

    ConversationListView {
        id: list
        objectName: "conversationList"
        anchors.fill: parent
        visible: rows.count > 0
        model: rows
        screen: tabList.screen
        wide: tabList.wide
        onConversationOpened: conversationId => tabList.conversationOpened(conversationId)

        readonly property real pull: Math.max(0, -(contentY - originY))
        onDragEnded: if (pull > 72) tabList.screen.tabs.refresh(tabList.tab)

        delegate: ConversationTile {
            id: tileDelegate
            objectName: "conversationTile"
            readonly property ConversationListView view: tileDelegate.ListView.view as ConversationListView
            active: view.wide && view.screen.openConversationId === tileDelegate.conversationId
            selecting: view.screen.selection.selecting
            selected: selecting && view.screen.selection.marks[tileDelegate.conversationId] === true
            // While selecting, a tap never opens: it picks or drops the conversation.
            onClicked: {
                if (view.screen.selection.selecting)
                    view.screen.selection.toggle(tileDelegate.conversationId);
                else
                    view.conversationOpened(tileDelegate.conversationId);
            }
            onPressAndHold: view.screen.selection.enter(tileDelegate.conversationId)
            // The keyboard's long press.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Space && (event.modifiers & Qt.ControlModifier)) {
                    view.screen.selection.enter(tileDelegate.conversationId);
                    event.accepted = true;
                }
            }
            Rectangle {
                // thin divider that starts after the avatar
                x: 76
                width: parent.width - x
                anchors.bottom: parent.bottom
                height: 1
                color: QavTheme.softTile
            }
        }
    }

    // Refresh mark: shown while the pulled list is reloading.
    Rectangle {
        objectName: "refreshMark"
        visible: list.visible && (list.pull > 8 || tabList.refreshing)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8 + Math.min(list.pull, 64)
        width: 36
        height: 36
        radius: 18
        color: "white"
        border.color: QavTheme.softTile
        BusyIndicator {
            anchors.centerIn: parent
            width: 28
            height: 28
            running: parent.visible
        }
    }
}
