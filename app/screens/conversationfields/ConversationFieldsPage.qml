import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A conversation's custom fields: the form of the account's conversation attributes and
// "SALVAR", which sends them and closes the screen, leaving its toast to the workspace. A failed
// load shows its failure and "Tentar de novo", never a form whose save would wipe the attributes.
Page {
    id: page
    objectName: "conversationFieldsPage"
    // The workspace that opens the screen (its session) and the conversation.
    property ConversationsScreen workspace
    property double conversationId: 0
    readonly property ConversationFieldsScreen screen: ConversationFieldsScreen {
        session: page.workspace ? page.workspace.session : null
        conversationId: page.conversationId
    }
    title: qsTr("Campos da conversa")
    background: Rectangle { color: QavTheme.background }

    Connections {
        target: page.screen
        function onSaved(text: string) {
            Navigator.showToast(text, 4000);
            Navigator.closeScreen(page);
        }
        function onToast(text: string, kind: int) {
            toast.show(text, QavTheme.toastColor(kind));
        }
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            IconButton {
                objectName: "backButton"
                tip: qsTr("Voltar")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("arrow_back")
                onClicked: Navigator.closeScreen(page)
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: page.title
                color: QavTheme.scheme.topBarForeground
                font.bold: true
                font.pixelSize: Math.round(QavTheme.scheme.topBarTitleSize * QavVozuApp.textScale)
                elide: Text.ElideRight
            }
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        visible: page.screen.ready
        contentWidth: availableWidth
        onVisibleChanged: if (visible) form.focusFirst()
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 32, 720)
            x: (scroll.availableWidth - width) / 2
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                spacing: 8
                IconImage {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    sourceSize.width: 36
                    sourceSize.height: 36
                    source: Icons.url("chat")
                    color: QavTheme.primary
                }
                Label {
                    objectName: "fieldsCaption"
                    Layout.fillWidth: true
                    text: qsTr("CAMPOS DA CONVERSA (%1)").arg(page.screen.fields.count)
                    color: QavTheme.inkSoft
                    font.bold: true
                    font.letterSpacing: 0.6
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                }
            }

            CustomFieldsForm {
                id: form
                Layout.fillWidth: true
                fields: page.screen.fields
                onAccepted: page.screen.save()
            }

            PrimaryButton {
                objectName: "saveButton"
                Layout.topMargin: 8
                Layout.bottomMargin: 24
                text: qsTr("SALVAR")
                icon.source: Icons.url("save")
                busy: page.screen.saving
                onClicked: page.screen.save()
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: page.screen.loading
        visible: running
        Accessible.name: qsTr("Carregando")
    }

    ErrorState {
        objectName: "errorState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !page.screen.loading && !page.screen.ready
        title: qsTr("Não foi possível carregar")
        detail: page.screen.loadError
        detailObjectName: "loadError"
        Button {
            objectName: "retryButton"
            text: qsTr("Tentar de novo")
            icon.source: Icons.url("refresh")
            onClicked: page.screen.reload()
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
