import QtQuick
import QavVozu

// The account's teams: the name and, under it, the description; a row opens the sheet of its
// agents, the bin asks before removing.
ListPage {
    id: page
    objectName: "teamsPage"
    // The workspace that opens the screen (its session).
    property ConversationsScreen workspace
    readonly property TeamsScreen teams: TeamsScreen {
        session: page.workspace ? page.workspace.session : null
    }
    screen: teams
    title: qsTr("Gerenciar filas")
    emptyText: qsTr("Nenhuma fila criada ainda")
    searchHint: qsTr("Buscar fila")
    addText: qsTr("Nova fila")

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string name
        required property string description
        objectName: "teamRow"
        title: row.name
        subtitle: row.description.length > 0 ? row.description : qsTr("Toque para gerenciar agentes")
        iconSource: Icons.url("group")
        IconButton {
            objectName: "removeButton"
            tip: qsTr("Excluir")
            tint: QavTheme.grey
            icon.source: Icons.url("delete")
            onClicked: page.teams.askRemove(row.recordId)
        }
    }
    // qmllint enable unqualified
}
