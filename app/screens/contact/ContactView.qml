import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A contact's body: the blocked banner, the header with "Iniciar conversa", its data, labels,
// notes, custom fields and the block switch, over a bar with "Excluir" and "SALVAR". Embedded in
// the detail page it leaves out the header and the notes (`bare`, `headerHidden`). Until every
// load has arrived it shows the spinner or the failure with "Tentar de novo", never a form that
// could be saved.
Item {
    id: view
    required property ContactScreen screen
    // The workspace the screen was opened from: the new conversation opens on it.
    property ConversationsScreen workspace
    property bool deleteAllowed: false
    property bool bare: false
    property bool headerHidden: false
    // Saved or deleted: the host closes (its toast shown over what comes back).
    signal finished(string result)

    readonly property int cardPadding: 16

    function askDelete() {
        confirmDelete.make().open();
    }

    Connections {
        target: view.screen
        function onToast(text: string, kind: int) {
            toast.show(text, QavTheme.toastColor(kind));
        }
        function onFinished(result: string, toastText: string) {
            Navigator.showToast(toastText);
            view.finished(result);
        }
        function onChannelsListed(inboxes: var) {
            const sheet = channelsSheet.make();
            sheet.inboxes = inboxes;
            sheet.open();
        }
        function onConversationStarted(record: var) {
            // The contact's screen gives way to the conversation: back from it returns to what
            // opened the contact.
            Navigator.replaceScreen(view, "conversation", {
                conversationId: record.id, workspace: view.workspace, pushed: true, record: record
            });
        }
    }

    BusyIndicator {
        objectName: "contactLoading"
        anchors.centerIn: parent
        running: view.screen.loading
        visible: running
        Accessible.name: qsTr("Carregando")
    }

    ErrorState {
        objectName: "contactError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !view.screen.loading && view.screen.loadError.length > 0
        title: qsTr("Não foi possível carregar")
        detail: view.screen.loadError
        detailObjectName: "contactLoadError"
        Button {
            objectName: "contactRetry"
            text: qsTr("Tentar de novo")
            icon.source: Icons.url("refresh")
            onClicked: view.screen.load()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: view.screen.ready

        ScrollView {
            id: scroll
            objectName: "contactScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                width: Math.min(scroll.availableWidth - 32, 760)
                x: (scroll.availableWidth - width) / 2
                spacing: 14

                Item { Layout.preferredHeight: 2 }

                // Blocked: said before anything else.
                Rectangle {
                    objectName: "blockedBanner"
                    visible: view.screen.blocked
                    Layout.fillWidth: true
                    implicitHeight: bannerRow.implicitHeight + 20
                    radius: 12
                    color: Qt.alpha(QavTheme.error, 0.1)
                    border.color: Qt.alpha(QavTheme.error, 0.35)
                    RowLayout {
                        id: bannerRow
                        anchors.fill: parent
                        anchors.margins: 10
                        anchors.leftMargin: 14
                        spacing: 10
                        IconImage {
                            source: Icons.url("block")
                            color: QavTheme.error
                            sourceSize.width: 20
                            sourceSize.height: 20
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Contato bloqueado — não pode iniciar novas conversas")
                            color: QavTheme.error
                            font.bold: true
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                // Who: avatar, name, phone and e-mail as typed, and the way to write to them.
                RowLayout {
                    objectName: "contactHeader"
                    visible: !view.headerHidden
                    Layout.fillWidth: true
                    spacing: 14
                    Avatar {
                        objectName: "contactAvatar"
                        size: 64
                        initial: view.screen.initial
                        source: view.screen.thumbnail
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Label {
                            objectName: "contactDisplayName"
                            Layout.fillWidth: true
                            text: view.screen.displayName
                            color: QavTheme.ink
                            font.bold: true
                            font.pixelSize: Math.round(19 * QavVozuApp.textScale)
                            elide: Text.ElideRight
                        }
                        InfoLine {
                            objectName: "contactPhoneLine"
                            iconName: "phone"
                            text: view.screen.phone
                        }
                        InfoLine {
                            objectName: "contactEmailLine"
                            iconName: "mail"
                            text: view.screen.email
                        }
                    }
                    Button {
                        objectName: "startConversationButton"
                        highlighted: true
                        text: qsTr("Iniciar conversa")
                        icon.source: Icons.url("chat")
                        enabled: !view.screen.listingChannels && !view.screen.creating
                        onClicked: view.screen.listChannels()
                    }
                }

                Card {
                    title: qsTr("DADOS DO CONTATO")
                    GridLayout {
                        Layout.fillWidth: true
                        columns: width >= 460 ? 2 : 1
                        columnSpacing: 12
                        rowSpacing: 12
                        ContactField {
                            key: "name"
                            iconName: "person"
                            placeholderText: qsTr("Nome")
                        }
                        ContactField {
                            key: "phone"
                            iconName: "phone"
                            placeholderText: qsTr("Telefone")
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                        }
                        ContactField {
                            key: "email"
                            iconName: "mail"
                            placeholderText: qsTr("Email")
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                            Layout.columnSpan: parent.columns
                        }
                    }
                }

                Card {
                    title: qsTr("MARCADORES")
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            objectName: "noLabels"
                            visible: view.screen.labels.length === 0
                            height: addLabelChip.height
                            verticalAlignment: Text.AlignVCenter
                            text: qsTr("Nenhum marcador")
                            color: QavTheme.grey
                        }
                        Repeater {
                            model: view.screen.labels
                            // qmllint disable unqualified
                            delegate: PillChip {
                                required property string modelData
                                objectName: "labelChip_" + modelData
                                text: modelData
                                filled: true
                                closable: true
                                onCloseClicked: view.screen.removeLabel(modelData)
                            }
                            // qmllint enable unqualified
                        }
                        PillChip {
                            id: addLabelChip
                            objectName: "addLabelChip"
                            text: qsTr("Adicionar")
                            iconName: "plus"
                            onClicked: labelsSheet.make().open()
                        }
                    }
                }

                Card {
                    objectName: "notesCard"
                    visible: !view.bare
                    title: qsTr("NOTAS DO CLIENTE")
                    ContactNotesPanel {
                        Layout.fillWidth: true
                        session: view.screen.session
                        contactId: view.screen.contactId
                    }
                }

                Card {
                    objectName: "fieldsCard"
                    title: qsTr("CAMPOS PERSONALIZADOS (%1)").arg(view.screen.fieldCount)
                    Label {
                        visible: view.screen.fieldCount === 0
                        text: qsTr("Nenhum campo cadastrado")
                        color: QavTheme.grey
                    }
                    CustomFieldsForm {
                        visible: view.screen.fieldCount > 0
                        Layout.fillWidth: true
                        fields: view.screen.customFields
                    }
                }

                Card {
                    title: qsTr("AÇÕES")
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        IconImage {
                            source: view.screen.blocked ? Icons.url("lock_open") : Icons.url("block")
                            color: view.screen.blocked ? QavTheme.success : QavTheme.error
                            sourceSize.width: 22
                            sourceSize.height: 22
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                text: qsTr("Bloquear contato")
                                color: QavTheme.ink
                                font.bold: true
                            }
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Impede o contato de iniciar novas conversas.")
                                color: QavTheme.grey
                                wrapMode: Text.WordWrap
                                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                            }
                        }
                        Switch {
                            objectName: "blockSwitch"
                            checked: view.screen.blocked
                            enabled: !view.screen.blocking
                            Accessible.name: qsTr("Bloquear contato")
                            onToggled: {
                                // The screen decides; the switch shows what it holds.
                                checked = Qt.binding(() => view.screen.blocked);
                                view.screen.toggleBlock();
                            }
                        }
                    }
                }

                Item { Layout.preferredHeight: 8 }
            }
        }

        // Fixed under the column.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: bar.implicitHeight + 24
            color: QavTheme.scheme.cardBackground
            Rectangle {
                width: parent.width
                height: 1
                color: QavTheme.softTile
            }
            RowLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                // Outlined in red: never taken for the ordinary action.
                AbstractButton {
                    id: deleteButton
                    objectName: "deleteContactButton"
                    visible: view.deleteAllowed
                    text: qsTr("Excluir")
                    enabled: !view.screen.deleting
                    focusPolicy: Qt.StrongFocus
                    leftPadding: 16
                    rightPadding: 18
                    topPadding: 10
                    bottomPadding: 10
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    background: Rectangle {
                        radius: 10
                        color: deleteButton.hovered || deleteButton.visualFocus ? Qt.alpha(QavTheme.error, 0.08)
                                                                                : "transparent"
                        border.width: deleteButton.visualFocus ? 2 : 1
                        border.color: QavTheme.error
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        IconImage {
                            source: Icons.url("delete")
                            color: QavTheme.error
                            sourceSize.width: 18
                            sourceSize.height: 18
                        }
                        Label {
                            text: deleteButton.text
                            color: QavTheme.error
                            font.bold: true
                        }
                    }
                    onClicked: view.askDelete()
                }
                Item { Layout.fillWidth: true }
                PrimaryButton {
                    objectName: "saveContactButton"
                    Layout.fillWidth: false
                    Layout.preferredWidth: 180
                    text: qsTr("SALVAR")
                    icon.source: Icons.url("save")
                    busy: view.screen.saving
                    onClicked: view.screen.save()
                }
            }
        }
    }

    Toast {
        id: toast
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 84
        z: 10
    }

    // The inline components and delegates reach the view by its id (qmllint 6.4 has no bound
    // component scope).
    // qmllint disable unqualified
    // A card with its small grey caption.
    component Card: Rectangle {
        id: card
        property string title
        default property alias content: cardBody.data
        Layout.fillWidth: true
        implicitHeight: cardBody.implicitHeight + 2 * view.cardPadding
        radius: QavTheme.scheme.cardRadius
        color: QavTheme.scheme.cardBackground
        border.color: Qt.darker(QavTheme.softTile, 1.03)
        ColumnLayout {
            id: cardBody
            anchors.fill: parent
            anchors.margins: view.cardPadding
            spacing: 10
            Label {
                text: card.title
                color: QavTheme.grey
                font.bold: true
                font.letterSpacing: 0.8
                font.pixelSize: Math.round(12 * QavVozuApp.textScale)
            }
        }
    }

    // A line of the header: its icon and text, left out when the text is empty.
    component InfoLine: RowLayout {
        id: line
        property string iconName
        property string text
        visible: text.length > 0
        spacing: 6
        IconImage {
            source: Icons.url(line.iconName)
            color: QavTheme.grey
            sourceSize.width: 15
            sourceSize.height: 15
        }
        Label {
            Layout.fillWidth: true
            text: line.text
            color: QavTheme.inkSoft
            elide: Text.ElideRight
            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
        }
    }

    // One of the contact's own fields, written straight into the screen's form.
    component ContactField: FormField {
        id: field
        property string key
        property string iconName
        objectName: "contactField_" + key
        Layout.fillWidth: true
        leadingIcon: Icons.url(iconName)
        text: view.screen.form.values[key] ?? ""
        onTextEdited: view.screen.form.setValue(key, text)
        Accessible.name: placeholderText
    }

    LazyPopup {
        id: confirmDelete
        objectName: "confirmDeleteContact"
        host: view
        popup: Component {
            ConfirmDialog {
                title: qsTr("Excluir contato")
                text: qsTr("Excluir este contato? Ação irreversível.")
                confirmText: qsTr("Excluir")
                onAccepted: view.screen.remove()
            }
        }
    }

    LazyPopup {
        id: labelsSheet
        objectName: "addLabelSheet"
        host: view
        popup: Component {
            ActionSheet {
                id: sheet
                objectName: "addLabelSheetPopup"
                title: view.screen.labelCandidates.length > 0 ? qsTr("Adicionar marcador") : ""
                titleIcon: view.screen.labelCandidates.length > 0 ? "sell" : ""
                firstFocus: candidates.count > 0 ? candidates.itemAt(0) : null
                Label {
                    objectName: "allLabelsTaken"
                    visible: view.screen.labelCandidates.length === 0
                    Layout.fillWidth: true
                    Layout.margins: 16
                    text: qsTr("Todos os marcadores já estão neste contato.")
                    color: QavTheme.inkSoft
                    wrapMode: Text.WordWrap
                }
                Repeater {
                    id: candidates
                    model: view.screen.labelCandidates
                    onItemAdded: (index, item) => item.clicked.connect(() => {
                        const title = item.modelData;
                        sheet.close();
                        view.screen.addLabel(title);
                    })
                    delegate: SheetItem {
                        required property string modelData
                        objectName: "candidate_" + modelData
                        iconName: "sell"
                        title: modelData
                    }
                }
            }
        }
    }

    LazyPopup {
        id: channelsSheet
        objectName: "channelsSheet"
        host: view
        popup: Component {
            ActionSheet {
                id: sheet
                objectName: "channelsSheetPopup"
                property var inboxes: []
                title: qsTr("Iniciar conversa em qual canal?")
                titleIcon: "chat"
                firstFocus: channels.count > 0 ? channels.itemAt(0) : null
                Repeater {
                    id: channels
                    model: sheet.inboxes
                    onItemAdded: (index, item) => item.clicked.connect(() => {
                        const id = item.modelData.id;
                        sheet.close();
                        view.screen.startConversation(id);
                    })
                    delegate: SheetItem {
                        required property var modelData
                        objectName: "channel_" + modelData.id
                        iconName: "chat"
                        title: modelData.name
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    // The new conversation's request: nothing else can be done meanwhile.
    Popup {
        objectName: "creatingDialog"
        // Not even Escape: the conversation is being made.
        readonly property bool canClose: false
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: view.screen.creating
        padding: 24
        background: Rectangle {
            radius: 16
            color: QavTheme.scheme.cardBackground
        }
        contentItem: BusyIndicator {
            running: true
            Accessible.name: qsTr("Iniciando conversa")
        }
    }
}
