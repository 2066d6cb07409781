import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A contact's notes on a screen of their own, read like a chat: oldest at the top, the composer
// at the bottom, a note written here shown at once and marked until the server has it.
Page {
    id: page
    objectName: "contactNotesPage"
    // The workspace that opens the page (its session), and whose notes.
    property ConversationsScreen workspace
    property double contactId
    property string name
    property string thumbnail
    // The note under the pointer, and the one whose removal awaits "Excluir"; 0 for none.
    property double hoveredId: 0
    property double confirmingId: 0

    readonly property ContactNotes notes: ContactNotes {
        order: ContactNotes.OldestFirst
        session: page.workspace ? page.workspace.session : null
        contactId: page.contactId
        onAdded: composer.text = ""
        onGrew: page.toBottom()
        onToast: (text, kind) => toast.show(text, QavTheme.toastColor(kind))
    }

    function toBottom() {
        toBottomSoon.restart();
    }
    // Once the rows just added are laid out.
    Timer {
        id: toBottomSoon
        interval: 0
        onTriggered: {
            if (!list.visible)
                return;
            // The view knows the end once it has laid out the rows up to it.
            const from = list.contentY;
            list.positionViewAtEnd();
            // Below the last row, its margin too.
            const to = Math.max(list.contentY, list.originY + list.contentHeight + list.bottomMargin - list.height);
            list.contentY = from;
            scroll.from = from;
            scroll.to = to;
            scroll.restart();
        }
    }
    function confirm(id: double) {
        page.confirmingId = id;
    }
    function remove(id: double) {
        page.confirmingId = 0;
        page.hoveredId = 0;
        page.notes.remove(id);
    }

    background: Rectangle { color: QavTheme.background }

    header: Item {
        implicitHeight: 76
        DiagonalGradient {
            anchors.fill: parent
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 10
            IconButton {
                objectName: "backButton"
                tip: qsTr("Voltar")
                tint: "white"
                icon.source: Icons.url("arrow_back")
                onClicked: Navigator.closeScreen(page)
            }
            Avatar {
                objectName: "contactAvatar"
                size: 44
                initial: page.notes.initialOf(page.name)
                source: page.notes.session ? page.notes.pictureOf(page.thumbnail) : ""
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 6
                    IconImage {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        sourceSize.width: 36
                        sourceSize.height: 36
                        color: "white"
                        source: Icons.url("sticky_note")
                    }
                    Label {
                        objectName: "notesTitle"
                        text: qsTr("Notas do cliente")
                        color: "white"
                        font.bold: true
                        font.pixelSize: Math.round(17 * QavVozuApp.textScale)
                    }
                }
                Label {
                    objectName: "notesSubtitle"
                    Layout.fillWidth: true
                    text: page.name.length > 0 ? page.name : qsTr("Anotações internas da equipe")
                    color: Qt.alpha("white", 0.85)
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                }
            }
        }
    }

    BusyIndicator {
        objectName: "notesSpinner"
        anchors.centerIn: parent
        visible: page.notes.loading
        running: page.notes.loading
        palette.dark: QavTheme.primary
    }

    ColumnLayout {
        objectName: "notesEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        visible: !page.notes.loading && page.notes.notes.count === 0
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 80
            implicitHeight: 80
            radius: 24
            color: QavTheme.contactNoteFill
            border.color: QavTheme.contactNoteBorder
            IconImage {
                anchors.centerIn: parent
                width: 40
                height: 40
                sourceSize.width: 80
                sourceSize.height: 80
                color: QavTheme.noteInk
                source: Icons.url("sticky_note")
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: qsTr("Nenhuma nota ainda")
            color: QavTheme.ink
            font.bold: true
            font.pixelSize: Math.round(17 * QavVozuApp.textScale)
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Escreva a primeira nota sobre este cliente.")
            color: QavTheme.inkMuted
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Math.round(14 * QavVozuApp.textScale)
        }
    }

    ListView {
        id: list
        objectName: "notesList"
        anchors.fill: parent
        visible: !page.notes.loading && count > 0
        clip: true
        topMargin: 16
        bottomMargin: 16
        spacing: 14
        model: page.notes.notes
        ScrollBar.vertical: ScrollBar {}

        NumberAnimation {
            id: scroll
            target: list
            property: "contentY"
            duration: 250
            easing.type: Easing.OutCubic
        }

        // qmllint disable unqualified
        delegate: FocusScope {
            id: note
            required property double recordId
            required property string content
            required property string author
            required property string initial
            required property string date
            required property string status
            objectName: "pageNote"
            width: ListView.view.width
            implicitHeight: row.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: note.author + ": " + note.content

            readonly property bool pending: note.status === "pending"
            readonly property bool confirming: page.confirmingId === note.recordId && note.recordId !== 0
            readonly property bool offered: !note.pending && !note.confirming
                                            && (page.hoveredId === note.recordId || note.activeFocus)

            HoverHandler {
                onHoveredChanged: {
                    if (hovered && note.recordId !== 0)
                        page.hoveredId = note.recordId;
                    else if (!hovered && page.hoveredId === note.recordId && !note.confirming)
                        page.hoveredId = 0;
                }
            }
            // Touch has no pointer over the note: a long press offers the removal.
            TapHandler {
                acceptedDevices: PointerDevice.TouchScreen
                onLongPressed: if (!note.pending && note.recordId !== 0) page.confirm(note.recordId)
            }
            // A click takes the keyboard: Delete then asks, and "Excluir" has the keyboard.
            TapHandler {
                acceptedDevices: PointerDevice.Mouse
                onTapped: note.forceActiveFocus()
            }
            Keys.onDeletePressed: if (!note.pending && note.recordId !== 0) page.confirm(note.recordId)
            onConfirmingChanged: if (note.confirming && note.activeFocus) confirmButton.forceActiveFocus()

            // A chat's column: on a wide window the lines stay readable.
            RowLayout {
                id: row
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 24, 760)
                spacing: 10

                Avatar {
                    Layout.alignment: Qt.AlignTop
                    size: 32
                    initial: note.initial
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        spacing: 6
                        Label {
                            objectName: "noteAuthor"
                            text: note.author
                            color: QavTheme.ink
                            font.bold: true
                            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                        }
                        Label {
                            objectName: "noteDate"
                            visible: note.date.length > 0
                            text: note.date
                            color: QavTheme.inkMuted
                            font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                        }
                        IconImage {
                            objectName: "noteStatus"
                            visible: note.status.length > 0
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            sourceSize.width: 28
                            sourceSize.height: 28
                            source: note.status === "pending" ? Icons.url("schedule")
                                  : note.status === "failed" ? Icons.url("error") : Icons.url("check")
                            color: note.status === "pending" ? QavTheme.inkMuted
                                 : note.status === "failed" ? QavTheme.error : QavTheme.success
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: bubble.implicitHeight + 20
                        radius: 14
                        color: QavTheme.contactNoteFill
                        border.color: QavTheme.contactNoteBorder
                        ColumnLayout {
                            id: bubble
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            anchors.topMargin: 10
                            Label {
                                objectName: "noteContent"
                                Layout.fillWidth: true
                                text: note.content
                                wrapMode: Text.Wrap
                                color: QavTheme.ink
                                font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                            }
                        }
                    }
                }
                // The removal: offered on hover (or keyboard focus), then confirmed or cancelled.
                Item {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 18
                    implicitWidth: note.confirming ? confirmRow.implicitWidth : 40
                    implicitHeight: note.confirming ? confirmRow.implicitHeight : 40
                    IconButton {
                        objectName: "noteOfferDelete"
                        visible: note.offered
                        implicitWidth: 32
                        implicitHeight: 32
                        padding: 6
                        icon.width: 18
                        icon.height: 18
                        anchors.centerIn: parent
                        tip: qsTr("Excluir nota")
                        icon.source: Icons.url("close")
                        onClicked: page.confirm(note.recordId)
                    }
                    RowLayout {
                        id: confirmRow
                        visible: note.confirming
                        spacing: 2
                        DangerButton {
                            id: confirmButton
                            objectName: "noteConfirmDelete"
                            text: qsTr("Excluir")
                            implicitHeight: 32
                            topPadding: 4
                            bottomPadding: 4
                            leftPadding: 12
                            rightPadding: 12
                            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                            onClicked: page.remove(note.recordId)
                            Keys.onReturnPressed: page.remove(note.recordId)
                            Keys.onEnterPressed: page.remove(note.recordId)
                        }
                        IconButton {
                            objectName: "noteCancelDelete"
                            implicitWidth: 32
                            implicitHeight: 32
                            padding: 6
                            icon.width: 18
                            icon.height: 18
                            tip: qsTr("Cancelar")
                            icon.source: Icons.url("close")
                            onClicked: page.confirmingId = 0
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    footer: Rectangle {
        implicitHeight: composerRow.implicitHeight + 20
        color: QavTheme.scheme.cardBackground
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: QavTheme.softTile
        }
        RowLayout {
            id: composerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            NoteField {
                id: composer
                objectName: "pageComposer"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                maxLines: 5
                hint: qsTr("Escrever uma nota…")
                onSubmitted: page.notes.add(composer.text)
            }
            RoundButton {
                objectName: "pageSendButton"
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 44
                implicitHeight: 44
                padding: 10
                icon.source: Icons.url("send")
                icon.width: 20
                icon.height: 20
                Accessible.name: qsTr("Enviar nota")
                onClicked: page.notes.add(composer.text)
            }
        }
    }

    Toast {
        id: toast
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 10
    }
}
