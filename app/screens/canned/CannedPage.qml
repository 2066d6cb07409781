import QtQuick
import QavVozu

// The account's canned responses: "/atalho" and its text; a row opens its form, the bin asks
// before removing.
ListPage {
    id: page
    objectName: "cannedPage"
    // The workspace that opens the screen (its session).
    property ConversationsScreen workspace
    readonly property CannedScreen canned: CannedScreen {
        session: page.workspace ? page.workspace.session : null
    }
    screen: canned
    title: qsTr("Respostas prontas")
    emptyText: qsTr("Nenhuma resposta pronta")
    searchHint: qsTr("Buscar por atalho ou texto")
    addText: qsTr("Nova")

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string shortCode
        required property string content
        objectName: "cannedRow"
        title: "/" + row.shortCode
        subtitle: row.content
        iconSource: Icons.url("bolt")
        IconButton {
            objectName: "removeButton"
            tip: qsTr("Excluir")
            tint: QavTheme.grey
            icon.source: Icons.url("delete")
            onClicked: page.canned.askRemove(row.recordId)
        }
    }
    // qmllint enable unqualified
}
