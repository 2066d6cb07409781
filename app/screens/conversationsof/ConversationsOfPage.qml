import QtQuick
import QtQuick.Controls
import QavVozu

// An agent's or a label's conversations: the contact's avatar and name, the last message on one
// line, the status at the right. A row opens the conversation as a screen of its own, with the
// contact and status listed here; the list reloads when it closes.
ListPage {
    id: page
    objectName: "conversationsOfPage"
    // The workspace that opens the screen (its session), and whose conversations: an agent (id
    // and name) or a label.
    property ConversationsScreen workspace
    property var agentId: 0
    property string agentName
    property string label
    readonly property ConversationsOfScreen conversations: ConversationsOfScreen {
        agentId: page.agentId
        agentName: page.agentName
        label: page.label
        session: page.workspace ? page.workspace.session : null
    }
    screen: conversations
    title: conversations.title
    emptyText: conversations.emptyText
    searchHint: qsTr("Buscar por contato ou mensagem")
    opensForm: false
    onActivated: id => Navigator.open("conversation", {
        conversationId: id, workspace: page.workspace, pushed: true, record: page.conversations.recordOf(id)
    }, () => page.conversations.reload())

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string name
        required property string initial
        required property string avatarUrl
        required property string preview
        required property string status
        objectName: "conversationOfRow"
        title: row.name
        subtitle: row.preview
        subtitleLines: 1
        avatarInitial: row.initial
        avatarSource: row.avatarUrl
        Label {
            objectName: "rowStatus"
            text: row.status
            color: QavTheme.grey
            font.pixelSize: Math.round(12 * QavVozuApp.textScale)
        }
    }
    // qmllint enable unqualified
}
