import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQml
import QavVozu

// Where a conversation shows: the right-hand pane of the wide layout, or a screen of its own
// on a narrow window. Each conversation gets a fresh view; a redraw of the same one keeps it.
Page {
    id: pane
    objectName: "conversationPane"
    property var conversationId: 0
    // The conversation as the list that opened it shows it, when that is not the workspace's.
    property var record: ({})
    property bool pushed: false
    property bool listVisible: true
    // The workspace that opens the conversation (its client, server record and channel).
    property ConversationsScreen workspace
    signal showListRequested()
    signal closed()
    background: Rectangle { color: QavTheme.background }

    // The collapsed list needs a way back even with no conversation open.
    header: ToolBar {
        visible: pane.conversationId <= 0 && !pane.listVisible
        height: visible ? implicitHeight : 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            IconButton {
                objectName: "paneShowListButton"
                tip: qsTr("Mostrar lista de conversas")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("menu")
                onClicked: pane.showListRequested()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: qsTr("QAV VOZU")
                color: QavTheme.scheme.topBarForeground
                font.bold: true
                font.pixelSize: Math.round(QavTheme.scheme.topBarTitleSize * QavVozuApp.textScale)
                elide: Text.ElideRight
            }
        }
    }

    // One view per conversation: another id destroys the view (which closes its conversation)
    // and builds a fresh one; a redraw with the same id keeps it.
    function reopen() {
        const wanted = pane.conversationId > 0 && pane.workspace !== null ? pane.conversationId : 0;
        if (viewLoader.active && viewLoader.shownId === wanted)
            return;
        viewLoader.active = false;
        viewLoader.shownId = wanted;
        viewLoader.active = wanted > 0;
    }
    // The keyboard to the open conversation, or to the pane when none is open.
    function focusView() {
        const view = viewLoader.item as ConversationView;
        if (view)
            view.forceActiveFocus();
        else
            pane.forceActiveFocus();
    }
    onConversationIdChanged: pane.reopen()
    onWorkspaceChanged: pane.reopen()
    Component.onCompleted: pane.reopen()

    Loader {
        id: viewLoader
        property var shownId: 0
        anchors.fill: parent
        active: false
        sourceComponent: ConversationView {}
        onLoaded: {
            const view = viewLoader.item as ConversationView;
            view.screen = pane.workspace.createConversation(pane.conversationId, view, pane.record);
        }
    }
    Binding {
        target: viewLoader.item
        property: "embedded"
        value: !pane.pushed
        when: viewLoader.item !== null
    }
    Binding {
        target: viewLoader.item
        property: "listVisible"
        value: pane.listVisible
        when: viewLoader.item !== null
    }
    Connections {
        target: viewLoader.item as ConversationView
        ignoreUnknownSignals: true
        function onCloseRequested() {
            if (pane.pushed)
                Navigator.closeScreen(pane);
            else
                pane.closed();
        }
        function onShowListRequested() { pane.showListRequested(); }
        function onLeavingWithToast(text, fill) { pane.workspace.handOverToast(text, fill); }
        function onOpenRequested(route, params) {
            Navigator.open(route, Object.assign({ workspace: pane.workspace }, params));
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
            color: Qt.alpha(QavTheme.primary, 0.35)
            source: Icons.url("forum")
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 6
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Selecione uma conversa")
            font.bold: true
            font.pixelSize: Math.round(18 * QavVozuApp.textScale)
            color: QavTheme.ink
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Escolha uma conversa à esquerda para abrir aqui.")
            color: QavTheme.grey
        }
    }
}
