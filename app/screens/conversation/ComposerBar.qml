import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQml
import QavVozu

// The bottom bar of a conversation: private-note strip, the "/" canned panel and the row of
// attach, paste, canned, private switch, transcribe, the growing text field and the action
// button. The decisions are the Composer's; this lays them out and forwards gestures.
Rectangle {
    id: bar
    objectName: "composerBar"

    property ConversationScreen screen
    property bool chatDark: false
    readonly property alias composer: logic

    signal toastRequested(string text, int kind)
    // Esc in the field: the keyboard goes back to the conversation.
    signal leaveRequested()

    function focusInput() {
        field.forceActiveFocus();
    }

    // The "Reenviar" of a failed bubble.
    function resend(placeholderId) {
        logic.resend(placeholderId);
    }

    readonly property QavChatColors chat: QavTheme.chat(chatDark)
    readonly property color fieldColor: chat.field
    readonly property color textColor: chat.ink
    readonly property color hintColor: chat.hint
    readonly property color iconColor: chat.icon

    color: chat.surface
    implicitHeight: column.implicitHeight

    Composer {
        id: logic
        screen: bar.screen
        onToastRequested: (text, kind) => bar.toastRequested(text, kind)
        onCursorRequested: position => field.cursorPosition = Math.min(position, field.length)
        onTextChanged: {
            if (field.text !== logic.text) {
                field.text = logic.text;
                field.cursorPosition = field.length;
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: bar.chat.divider
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 1
        spacing: 0

        Rectangle {
            objectName: "privateStrip"
            visible: logic.privateNote
            Layout.fillWidth: true
            implicitHeight: privateLabel.implicitHeight + 12
            color: QavTheme.noteBackground
            Label {
                id: privateLabel
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                text: qsTr("📝 Nota interna (privada)")
                color: QavTheme.noteInk
                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                font.bold: true
            }
        }

        CannedList {
            id: cannedPanel
            objectName: "cannedPanel"
            visible: count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(200, contentHeight)
            dark: bar.chatDark
            model: logic.cannedSuggestions
            Accessible.name: qsTr("Respostas prontas")
            onPicked: content => {
                logic.insertCanned(content);
                bar.focusInput();
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 8
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 0

            IconButton {
                objectName: "attachButton"
                Layout.alignment: Qt.AlignBottom
                tip: qsTr("Anexar")
                tint: bar.iconColor
                enabled: !logic.sending
                opacity: enabled ? 1 : 0.45
                icon.source: Icons.url("add_circle")
                onClicked: attachSheet.open()
            }
            IconButton {
                objectName: "pasteButton"
                Layout.alignment: Qt.AlignBottom
                tip: qsTr("Colar imagem (Ctrl+V)")
                tint: bar.iconColor
                enabled: !logic.sending
                opacity: enabled ? 1 : 0.45
                icon.source: Icons.url("content_paste")
                onClicked: logic.pasteImage()
            }
            IconButton {
                objectName: "cannedButton"
                Layout.alignment: Qt.AlignBottom
                tip: qsTr("Respostas prontas")
                tint: bar.iconColor
                enabled: !logic.sending
                opacity: enabled ? 1 : 0.45
                icon.source: Icons.url("bolt")
                onClicked: {
                    if (logic.canOpenCanned())
                        cannedDialog.open();
                }
            }
            IconButton {
                objectName: "privateSwitch"
                Layout.alignment: Qt.AlignBottom
                checkable: true
                checked: logic.privateNote
                tint: logic.privateNote ? QavTheme.caution : bar.iconColor
                icon.source: Icons.url(logic.privateNote ? "lock" : "lock_open")
                Accessible.name: qsTr("Nota interna")
                onToggled: logic.privateNote = checked
            }
            IconButton {
                objectName: "transcribeButton"
                Layout.alignment: Qt.AlignBottom
                tip: qsTr("Gravar e transcrever (Groq)")
                tint: bar.iconColor
                // Recording and transcription are not available yet.
                enabled: false
                opacity: 0.45
                icon.source: Icons.url("record_voice_over")
            }

            Rectangle {
                id: fieldBox
                Layout.fillWidth: true
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                Layout.preferredHeight: Math.max(44, Math.min(field.implicitHeight, maxHeight))
                readonly property real maxHeight: 4 * metrics.lineSpacing + field.topPadding + field.bottomPadding
                radius: 22
                color: bar.fieldColor
                border.width: field.activeFocus ? 1 : 0
                border.color: Qt.alpha(QavTheme.primary, 0.6)

                FontMetrics {
                    id: metrics
                    font: field.font
                }

                ScrollView {
                    id: scroll
                    anchors.left: parent.left
                    anchors.right: expandButton.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                    TextArea {
                        id: field
                        objectName: "composerField"
                        placeholderText: qsTr("Mensagem…")
                        placeholderTextColor: bar.hintColor
                        color: bar.textColor
                        selectionColor: Qt.alpha(QavTheme.primary, 0.35)
                        selectedTextColor: color
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        leftPadding: 16
                        rightPadding: 4
                        topPadding: 11
                        bottomPadding: 11
                        font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                        background: null
                        Accessible.name: placeholderText
                        Component.onCompleted: text = logic.text
                        onTextChanged: logic.text = text
                        Keys.onPressed: event => {
                            event.accepted = logic.handleKey(event.key, event.modifiers, event.isAutoRepeat,
                                                                cursorPosition, selectionStart, selectionEnd);
                        }
                        Keys.onEscapePressed: {
                            // Else the view, a focus scope, hands the keyboard straight back.
                            field.focus = false;
                            bar.leaveRequested();
                        }
                    }
                }

                // After a pause in typing the caret holds still, so an idle window draws nothing.
                CaretRest {
                    objectName: "composerCaretRest"
                    target: field
                }

                IconButton {
                    id: expandButton
                    objectName: "expandButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 2
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    implicitWidth: 40
                    implicitHeight: 40
                    icon.width: 18
                    icon.height: 18
                    tip: qsTr("Expandir caixa de texto")
                    tint: bar.iconColor
                    icon.source: Icons.url("open_in_full")
                    onClicked: writingDialog.make().openWith(logic.text)
                }
            }

            Item {
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 44
                implicitHeight: 44

                BusyIndicator {
                    objectName: "sendingSpinner"
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    visible: logic.sending
                    running: visible
                    palette.dark: QavTheme.primary
                }
                RoundButton {
                    objectName: "sendButton"
                    anchors.fill: parent
                    visible: !logic.sending && logic.canSend
                    icon.source: Icons.url("send")
                    icon.color: "white"
                    icon.width: 20
                    icon.height: 20
                    display: AbstractButton.IconOnly
                    padding: 12
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Enviar")
                    Accessible.name: qsTr("Enviar")
                    onClicked: logic.sendText()
                }
                IconButton {
                    objectName: "micButton"
                    anchors.fill: parent
                    visible: !logic.sending && !logic.canSend
                    tip: qsTr("Gravar áudio")
                    tint: bar.iconColor
                    // Voice messages are not available yet.
                    enabled: false
                    opacity: 0.45
                    icon.source: Icons.url("mic")
                }
            }
        }
    }

    // The popups below are made from inline components that read this page's ids; qmllint of Qt
    // 6.4 cannot resolve ids across a component handed to another type, though QML does.
    // qmllint disable unqualified
    LazyPopup {
        id: attachSheet
        host: bar
        popup: Component {
            AttachSheet {
                onGalleryChosen: imagePicker.open()
                onFileChosen: filePicker.open()
            }
        }
    }

    FileDialog {
        id: imagePicker
        title: qsTr("Escolher imagem")
        nameFilters: [qsTr("Imagens (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)")]
        onAccepted: logic.sendPickedFile(selectedFile)
    }

    FileDialog {
        id: filePicker
        title: qsTr("Escolher arquivo")
        nameFilters: [qsTr("Todos os arquivos (*)")]
        onAccepted: logic.sendPickedFile(selectedFile)
    }

    LazyPopup {
        id: cannedDialog
        host: bar
        popup: Component {
            CannedDialog {
                composer: logic
                onPicked: bar.focusInput()
            }
        }
    }

    LazyPopup {
        id: writingDialog
        host: bar
        popup: Component {
            WritingDialog {
                composer: logic
                onClosed: bar.focusInput()
            }
        }
    }
    // qmllint enable unqualified
}
