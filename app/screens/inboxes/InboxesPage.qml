import QtQuick
import QavVozu

// The account's inboxes: the channel's icon and the name; a row opens the sheet of its agents.
ListPage {
    id: page
    objectName: "inboxesPage"
    // The workspace that opens the screen (its session).
    property ConversationsScreen workspace
    readonly property InboxesScreen inboxes: InboxesScreen {
        session: page.workspace ? page.workspace.session : null
    }
    screen: inboxes
    title: qsTr("Inboxes / Canais")
    emptyText: qsTr("Nenhuma inbox nesta conta")
    searchHint: qsTr("Buscar inbox")

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string name
        required property string channelIcon
        objectName: "inboxRow"
        title: row.name
        subtitle: qsTr("Gerenciar agentes do canal")
        iconSource: Icons.url(row.channelIcon)
        IconButton {
            objectName: "membersButton"
            tip: qsTr("Gerenciar agentes")
            tint: QavTheme.primary
            icon.source: Icons.url("group_add")
            onClicked: page.inboxes.edit(row.recordId)
        }
    }
    // qmllint enable unqualified
}
