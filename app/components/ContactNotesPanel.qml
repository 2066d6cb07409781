import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A contact's notes as a block inside another screen's card: the composer above, the notes below,
// newest first. It does not scroll; its host does, and it is as tall as its notes.
Item {
    id: panel
    objectName: "contactNotesPanel"
    property AccountSession session
    property double contactId

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    readonly property ContactNotes notes: ContactNotes {
        order: ContactNotes.NewestFirst
        session: panel.session
        contactId: panel.contactId
        onAdded: composer.text = ""
        onToast: (text, kind) => toast.show(text, QavTheme.toastColor(kind))
    }

    ColumnLayout {
        id: column
        width: panel.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            NoteField {
                id: composer
                objectName: "panelComposer"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                maxLines: 4
                hint: qsTr("Anotar algo sobre o cliente…")
                onSubmitted: panel.notes.add(composer.text)
            }
            RoundButton {
                id: addButton
                objectName: "panelAddButton"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 44
                implicitHeight: 44
                padding: 10
                radius: 14
                enabled: !panel.notes.adding
                icon.source: panel.notes.adding ? "" : Icons.url("plus")
                icon.width: 22
                icon.height: 22
                Accessible.name: qsTr("Adicionar nota")
                onClicked: panel.notes.add(composer.text)
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: panel.notes.adding
                    running: panel.notes.adding
                    implicitWidth: 24
                    implicitHeight: 24
                    padding: 0
                    palette.dark: "white"
                    Accessible.name: qsTr("Salvando")
                }
            }
        }

        BusyIndicator {
            objectName: "panelSpinner"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.notes.loading
            running: panel.notes.loading
            implicitWidth: 32
            implicitHeight: 32
            padding: 2
            palette.dark: QavTheme.primary
        }

        Label {
            objectName: "panelEmpty"
            Layout.fillWidth: true
            visible: !panel.notes.loading && panel.notes.notes.count === 0
            text: qsTr("Nenhuma nota ainda.")
            color: QavTheme.inkMuted
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Math.round(14 * QavVozuApp.textScale)
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !panel.notes.loading && panel.notes.notes.count > 0
            spacing: 8

            Repeater {
                model: panel.notes.notes
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: card
                    required property double recordId
                    required property string content
                    required property string meta
                    objectName: "panelNote"
                    Layout.fillWidth: true
                    implicitHeight: cardText.implicitHeight + 20
                    radius: 12
                    color: QavTheme.contactNoteFill
                    border.color: QavTheme.contactNoteBorder

                    ColumnLayout {
                        id: cardText
                        anchors.left: parent.left
                        anchors.right: closeMark.left
                        anchors.top: parent.top
                        anchors.leftMargin: 12
                        anchors.topMargin: 10
                        spacing: 4
                        Label {
                            objectName: "noteContent"
                            Layout.fillWidth: true
                            text: card.content
                            wrapMode: Text.Wrap
                            color: QavTheme.ink
                            font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                        }
                        Label {
                            objectName: "noteMeta"
                            Layout.fillWidth: true
                            visible: card.meta.length > 0
                            text: card.meta
                            elide: Text.ElideRight
                            color: QavTheme.noteInk
                            font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                        }
                    }
                    IconButton {
                        id: closeMark
                        objectName: "noteDelete"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        implicitWidth: 28
                        implicitHeight: 28
                        padding: 6
                        icon.width: 16
                        icon.height: 16
                        tip: qsTr("Excluir nota")
                        tint: QavTheme.noteInk
                        icon.source: Icons.url("close")
                        onClicked: {
                            const dialog = confirmDialog.make();
                            dialog.title = qsTr("Excluir nota");
                            dialog.text = qsTr("Remover esta anotação?");
                            dialog.confirmText = qsTr("Excluir");
                            dialog.recordId = card.recordId;
                            dialog.open();
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    // Over the whole window: the panel itself may be a small part of a scrolled card.
    Toast {
        id: toast
        objectName: "panelToast"
        parent: Overlay.overlay
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.bottomMargin: 16
        z: 10
    }

    // qmllint disable unqualified
    LazyPopup {
        id: confirmDialog
        host: panel
        popup: Component {
            ConfirmDialog {
                onAccepted: panel.notes.remove(recordId)
            }
        }
    }
    // qmllint enable unqualified
}
