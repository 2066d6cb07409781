import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// Where a conversation shows: the right-hand pane of the wide layout, or a screen of its own
// on a narrow window. Until the conversation view exists it names the conversation only.
Page {
    id: pane
    objectName: "conversationPane"
    property var conversationId: 0
    property bool pushed: false
    // The workspace that opens the conversation (its client, server record and channel).
    property ConversationsScreen workspace
    background: Rectangle { color: QavColors.background }

    header: ToolBar {
        visible: pane.conversationId > 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            IconButton {
                visible: pane.pushed
                tip: qsTr("Voltar")
                tint: QavVozuApp.theme.topBarForeground
                icon.source: "qrc:/qt/qml/QavVozu/assets/icons/arrow_back.svg"
                onClicked: Navigator.closeTopmost()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: pane.pushed ? 0 : 12
                text: qsTr("Conversa #%1").arg(pane.conversationId)
                color: QavVozuApp.theme.topBarForeground
                font.bold: true
                font.pixelSize: Math.round(QavVozuApp.theme.topBarTitleSize * QavVozuApp.textScale)
                elide: Text.ElideRight
            }
        }
    }

    // Nothing open: the empty pane.
    ColumnLayout {
        objectName: "paneEmpty"
        visible: pane.conversationId <= 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 10
        IconImage {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            sourceSize.width: 144
            sourceSize.height: 144
            color: Qt.alpha(QavColors.primary, 0.35)
            source: "qrc:/qt/qml/QavVozu/assets/icons/forum.svg"
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 6
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Selecione uma conversa")
            font.bold: true
            font.pixelSize: Math.round(18 * QavVozuApp.textScale)
            color: "#1E1B2E"
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Escolha uma conversa à esquerda para abrir aqui.")
            color: QavColors.grey
        }
    }
}
