import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The account's contacts: searched on the server by name or phone once the agent pauses, or
// listed by a label from the chips under the field. A row (avatar, name, phone) opens the
// contact's screen; back from it the list loads again, the contact may be gone.
ListPage {
    id: page
    objectName: "contactsPage"
    // The workspace that opens the screen (its session).
    property ConversationsScreen workspace
    // Handed on to the contact's screen: whether it offers to delete the contact.
    property bool deleteAllowed: false
    readonly property ContactsScreen contacts: ContactsScreen {
        session: page.workspace ? page.workspace.session : null
    }
    screen: contacts
    title: qsTr("Contatos")
    emptyText: qsTr("Nenhum contato encontrado")
    searchHint: qsTr("Buscar por nome ou telefone…")
    opensForm: false
    onActivated: id => Navigator.open("contact", {
        workspace: page.workspace, contactId: id, deleteAllowed: page.deleteAllowed
    }, () => page.contacts.reload())

    underSearch: Flickable {
        id: chips
        objectName: "labelChips"
        visible: page.contacts.labels.length > 0
        Layout.fillWidth: true
        Layout.maximumWidth: 720
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 10
        implicitHeight: chipRow.height
        contentWidth: chipRow.width
        contentHeight: chipRow.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // A chip reached with Tab past the edge scrolls into view.
        function reveal(chip: Item) {
            if (chip.x < chips.contentX)
                chips.contentX = chip.x;
            else if (chip.x + chip.width > chips.contentX + chips.width)
                chips.contentX = chip.x + chip.width - chips.width;
        }

        Row {
            id: chipRow
            spacing: 8
            // Room for the focus ring at the edges.
            padding: 2
            PillChip {
                objectName: "labelChipAll"
                text: qsTr("Todos")
                filled: page.contacts.selectedLabel.length === 0
                onClicked: page.contacts.selectLabel("")
                onActiveFocusChanged: if (activeFocus) chips.reveal(this)
            }
            // The chips reach the page by its id.
            // qmllint disable unqualified
            Repeater {
                model: page.contacts.labels
                PillChip {
                    required property string modelData
                    objectName: "labelChip"
                    text: modelData
                    filled: page.contacts.selectedLabel === modelData
                    onClicked: page.contacts.selectLabel(modelData)
                    onActiveFocusChanged: if (activeFocus) chips.reveal(this)
                }
            }
            // qmllint enable unqualified
        }
    }

    // The rows reach the page by its id.
    // qmllint disable unqualified
    delegate: ListRow {
        id: row
        required property string name
        required property string initial
        required property string avatarUrl
        required property string phone
        objectName: "contactRow"
        title: row.name
        subtitle: row.phone
        subtitleLines: 1
        avatarInitial: row.initial
        avatarSource: row.avatarUrl
        IconImage {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            sourceSize.width: 44
            sourceSize.height: 44
            source: Icons.url("chevron_right")
            color: QavTheme.grey
        }
    }
    // qmllint enable unqualified
}
