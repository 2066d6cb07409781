import QtQuick
import QavVozu

// The account's agents: the avatar with the online dot, the name with "pendente" while the
// invitation waits, role and availability; a row opens the agent's conversations, the bin asks
// before removing, "Adicionar" invites.
ListPage {
    id: page
    objectName: "agentsPage"
    // The workspace that opens the screen (its session).
    property ConversationsScreen workspace
    readonly property AgentsScreen agents: AgentsScreen {
        session: page.workspace ? page.workspace.session : null
    }
    screen: agents
    title: qsTr("Agentes")
    emptyText: qsTr("Nenhum agente nesta conta")
    searchHint: qsTr("Buscar por nome ou e-mail")
    addText: qsTr("Adicionar")
    opensForm: false
    onActivated: id => Navigator.open("conversationsOf", {
        workspace: page.workspace, agentId: id, agentName: page.agents.recordOf(id).name ?? ""
    })

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string name
        required property string initial
        required property bool online
        required property bool pending
        required property string detail
        objectName: "agentRow"
        title: row.name
        chip: row.pending ? qsTr("pendente") : ""
        subtitle: row.detail
        subtitleLines: 1
        avatarInitial: row.initial
        avatarOnline: row.online
        IconButton {
            objectName: "removeButton"
            tip: qsTr("Remover agente")
            tint: QavTheme.grey
            icon.source: Icons.url("delete")
            onClicked: page.agents.askRemove(row.recordId)
        }
    }
    // qmllint enable unqualified
}
