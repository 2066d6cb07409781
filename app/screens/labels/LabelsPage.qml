import QtQuick
import QavVozu

// The account's labels: a badge in each label's colour, its title, and how many open or pending
// conversations and contacts carry it; a row opens the label's conversations, the pencil its
// form, the bin asks before removing.
ListPage {
    id: page
    objectName: "labelsPage"
    // The workspace that opens the screen (its session).
    property ConversationsScreen workspace
    readonly property LabelsScreen labels: LabelsScreen {
        session: page.workspace ? page.workspace.session : null
    }
    screen: labels
    title: qsTr("Marcadores")
    emptyText: qsTr("Nenhum marcador criado")
    searchHint: qsTr("Buscar marcador")
    addText: qsTr("Novo marcador")
    opensForm: false
    onActivated: id => {
        const title = page.labels.recordOf(id).title ?? "";
        // A label without a title has no conversations to ask for; its form can give it one.
        if (title.trim().length === 0)
            page.labels.edit(id);
        else
            Navigator.open("conversationsOf", { workspace: page.workspace, label: title });
    }

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string name
        required property color color
        required property bool countsKnown
        required property int conversations
        required property int contacts
        objectName: "labelRow"
        title: row.name
        subtitle: row.countsKnown ? qsTr("%1 conversas · %2 contatos").arg(row.conversations).arg(row.contacts)
                                  : qsTr("contando…")
        iconSource: Icons.url("sell")
        iconColor: row.color.valid ? row.color : QavTheme.primary
        IconButton {
            objectName: "editButton"
            tip: qsTr("Editar")
            tint: QavTheme.grey
            icon.source: Icons.url("edit")
            onClicked: page.labels.edit(row.recordId)
        }
        IconButton {
            objectName: "removeButton"
            tip: qsTr("Excluir")
            tint: QavTheme.grey
            icon.source: Icons.url("delete")
            onClicked: page.labels.askRemove(row.recordId)
        }
    }
    // qmllint enable unqualified
}
