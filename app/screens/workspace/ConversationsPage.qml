import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The workspace of one account: the conversation list and, on a wide window, the pane that
// shows the open conversation next to it.
Page {
    id: page
    objectName: "conversationsPage"
    property string serverId
    property double accountId
    property string serverHost
    property string accountName
    property bool searching: false
    readonly property bool wide: workspace.isWide(width)
    // The two-pane layout may hide the list so the conversation takes the whole window.
    property bool listVisible: true
    readonly property bool listShown: !page.wide || page.listVisible
    property bool fullscreen: false
    // How the window was before full screen, to go back to it.
    property int windowedVisibility: Window.Maximized
    background: Rectangle { color: QavTheme.background }
    // The logic under a name of its own: inside a pane, `workspace` means the pane's property.
    readonly property ConversationsScreen logic: workspace

    ConversationsScreen {
        id: workspace
        objectName: "conversationsScreen"
        alerts.desktopAlerts: true
    }

    // The gate hands over the account right after creating the page, so opening waits a turn.
    Timer {
        running: true
        interval: 0
        onTriggered: workspace.open(page.serverId, page.accountId)
    }
    Component.onCompleted: workspace.maximiseAfterFirstFrame(page)

    // A click on a desktop notification: the window comes to the front with that conversation.
    Connections {
        target: workspace.alerts
        function onConversationRequested(conversationId) {
            workspace.bringToFront(page);
            page.openConversation(conversationId);
        }
    }

    // Every screen is about to be replaced: nothing the workspace would start now could be seen.
    Connections {
        target: Navigator
        function onReplaceAllRequested() {
            workspace.dispose();
        }
    }

    function toggleFullscreen() {
        const w = page.Window.window;
        if (!w)
            return;
        const full = w.visibility === Window.FullScreen;
        if (full) {
            w.visibility = page.windowedVisibility === Window.Maximized ? Window.Maximized : Window.Windowed;
        } else {
            page.windowedVisibility = w.visibility;
            w.visibility = Window.FullScreen;
        }
        page.fullscreen = w.visibility === Window.FullScreen;
    }

    Connections {
        target: page.Window.window
        // Leaving full screen by other means (the window manager's own keys) keeps the menu right.
        function onVisibilityChanged() {
            page.fullscreen = page.Window.window.visibility === Window.FullScreen;
        }
    }

    // A menu entry's route: the workspace's own actions here, every other one a screen on top.
    function menuAction(route: string) {
        switch (route) {
        case "conversations": // the lists are already here
            break;
        case "switchAccount":
            page.openAccountSwitcher();
            break;
        case "switchServer":
            workspace.dispose();
            Navigator.replaceAll("servers");
            break;
        case "teams": // back from it, the team filter offers what is there now
            Navigator.open(route, { workspace: workspace }, () => workspace.tabs.reloadTeams());
            break;
        case "contacts": // deleting a contact is for administrators here
            page.openContacts(workspace.isAdmin);
            break;
        default:
            Navigator.open(route, { workspace: workspace });
            break;
        }
    }

    // Builds a sheet when it opens and lets it go when it closes.
    function openSheet(loader: Loader, rows: var) {
        loader.active = true;
        const sheet = loader.item as SelectionSheet;
        sheet.rows = rows;
        sheet.open();
    }

    // Escape that no sheet or dialog took leaves selection mode.
    Keys.onEscapePressed: event => {
        if (workspace.selection.selecting) {
            workspace.selection.clear();
            event.accepted = true;
        } else {
            event.accepted = false;
        }
    }

    Connections {
        target: workspace.selection
        function onTransferReady() {
            page.openSheet(transferSheet, workspace.selection.transferRows);
        }
        function onToastRequested(text, kind) {
            bulkToast.show(text, QavTheme.toastColor(kind));
        }
    }
    Connections {
        target: workspace
        function onToastHandedOver(text, fill) {
            bulkToast.show(text, fill);
        }
    }

    // The conversation above or below the open one in the tab on screen, opened in the pane.
    function openNeighbour(step: int) {
        const list = pages.currentItem as ConversationTabList;
        if (!list)
            return;
        const next = list.neighbour(workspace.openConversationId, step);
        if (next > 0) {
            page.openConversation(next);
            list.reveal(next);
        }
    }
    // The workspace's keys (see Shortcuts): only while it is the screen on top, and those without
    // Ctrl or Alt never while the agent types.
    ActionKey {
        action: "previous"
        view: page
        ready: page.wide && workspace.session !== null
        onActivated: page.openNeighbour(-1)
    }
    ActionKey {
        action: "next"
        view: page
        ready: page.wide && workspace.session !== null
        onActivated: page.openNeighbour(1)
    }
    ActionKey {
        action: "search"
        view: page
        ready: workspace.session !== null
        onActivated: quickSearch.open()
    }
    ActionKey {
        action: "help"
        view: page
        ready: workspace.session !== null
        onActivated: shortcutsDialog.open()
    }

    // Back from a screen pushed over the workspace, the keys work again at once.
    onVisibleChanged: {
        if (visible)
            keyboardReturn.restart();
    }
    // After the stack has handed the keyboard to the gate that holds this page.
    Timer {
        id: keyboardReturn
        interval: 0
        onTriggered: page.restoreKeyboard()
    }
    function restoreKeyboard() {
        if (!page.visible)
            return;
        if (page.wide)
            rightPane.focusView();
        else
            page.forceActiveFocus();
    }

    // The contacts, from the menu or to start a conversation with one; back from them the tabs
    // reload, as a conversation may have begun there.
    function openContacts(deleteAllowed: bool) {
        Navigator.open("contacts", { workspace: workspace, deleteAllowed: deleteAllowed },
                       () => workspace.tabs.loadAll());
    }

    function openAccountSwitcher() {
        accountSwitcher.open();
    }

    function openConversation(conversationId: var) {
        if (page.wide) {
            workspace.openConversationId = conversationId;
            return;
        }
        // Back from a conversation of its own: the agent may have answered, resolved or moved
        // it, so the tabs reload (a disposed workspace ignores this).
        Navigator.open("conversation", { conversationId: conversationId, workspace: workspace, pushed: true },
                       () => workspace.tabs.loadAll());
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "listColumn"
            visible: page.listShown
            Layout.fillHeight: true
            Layout.fillWidth: !page.wide
            Layout.preferredWidth: page.wide ? 350 : -1
            Layout.maximumWidth: page.wide ? 350 : page.width
            spacing: 0

            // Top bar and tabs over the palette gradient.
            Item {
                Layout.fillWidth: true
                implicitHeight: barColumn.implicitHeight
                DiagonalGradient {
                    anchors.fill: parent
                }
                ColumnLayout {
                    id: barColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0

                    // The selection's bar takes the place of the normal one.
                    Rectangle {
                        objectName: "selectionBar"
                        visible: workspace.selection.selecting
                        Layout.fillWidth: true
                        implicitHeight: 62
                        color: QavTheme.primaryDark
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            anchors.topMargin: 6
                            spacing: 2
                            IconButton {
                                objectName: "selectionClose"
                                tint: "white"
                                tip: qsTr("Sair da seleção")
                                icon.source: Icons.url("close")
                                onClicked: workspace.selection.clear()
                            }
                            Label {
                                objectName: "selectionTitle"
                                Layout.fillWidth: true
                                Layout.leftMargin: 6
                                text: workspace.selection.title
                                color: "white"
                                font.bold: true
                                font.pixelSize: Math.round(18 * QavVozuApp.textScale)
                                // Five buttons beside it in the two-pane list: smaller before cut.
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Math.round(13 * QavVozuApp.textScale)
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                            IconButton {
                                objectName: "selectAll"
                                tint: "white"
                                tip: qsTr("Selecionar todos")
                                enabled: pages.currentItem !== null && (pages.currentItem as ConversationTabList).shownCount > 0
                                icon.source: Icons.url("select_all")
                                onClicked: workspace.selection.selectAll((pages.currentItem as ConversationTabList).shownIds())
                            }
                            IconButton {
                                objectName: "bulkTransfer"
                                tint: "white"
                                tip: qsTr("Transferir")
                                enabled: workspace.selection.count > 0
                                icon.source: Icons.url("swap_horiz")
                                onClicked: workspace.selection.openTransfer()
                            }
                            IconButton {
                                objectName: "bulkSnooze"
                                tint: "white"
                                tip: qsTr("Adiar")
                                enabled: workspace.selection.count > 0
                                icon.source: Icons.url("schedule")
                                // The presets are taken from the clock as the sheet opens.
                                onClicked: {
                                    workspace.selection.openSnooze();
                                    page.openSheet(snoozeSheet, workspace.selection.snoozeOptions);
                                }
                            }
                            IconButton {
                                objectName: "bulkResolve"
                                tint: "white"
                                tip: qsTr("Fechar (resolver)")
                                enabled: workspace.selection.count > 0
                                icon.source: Icons.url("done_all")
                                onClicked: workspace.selection.resolve()
                            }
                        }
                    }

                    RowLayout {
                        visible: !workspace.selection.selecting
                        Layout.fillWidth: true
                        Layout.leftMargin: 4
                        Layout.rightMargin: 4
                        Layout.topMargin: 6
                        implicitHeight: 56
                        spacing: 2

                        IconButton {
                            objectName: "menuButton"
                            tint: "white"
                            tip: qsTr("Menu")
                            icon.source: Icons.url("menu")
                            onClicked: workspaceMenu.open()
                        }
                        ColumnLayout {
                            visible: !page.searching
                            Layout.fillWidth: true
                            spacing: 1
                            // A tap on the account's name switches accounts, as the menu entry does.
                            TapHandler {
                                objectName: "accountTitleTap"
                                onTapped: page.openAccountSwitcher()
                            }
                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                            Label {
                                objectName: "accountTitle"
                                Layout.fillWidth: true
                                text: workspace.accountName.length > 0 ? workspace.accountName : page.accountName
                                color: "white"
                                font.bold: true
                                font.pixelSize: Math.round(18 * QavVozuApp.textScale)
                                elide: Text.ElideRight
                            }
                            RowLayout {
                                spacing: 6
                                Rectangle {
                                    objectName: "liveDot"
                                    implicitWidth: 8
                                    implicitHeight: 8
                                    radius: 4
                                    color: workspace.live ? QavTheme.success : QavTheme.warning
                                }
                                Label {
                                    objectName: "liveText"
                                    text: workspace.live ? qsTr("ao vivo") : qsTr("conectando…")
                                    color: Qt.alpha("white", 0.85)
                                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                                }
                            }
                        }
                        TextField {
                            id: searchField
                            objectName: "searchField"
                            visible: page.searching
                            Layout.fillWidth: true
                            placeholderText: qsTr("Buscar contato…")
                            Accessible.name: placeholderText
                            onVisibleChanged: if (visible) forceActiveFocus()
                        }
                        IconButton {
                            objectName: "searchButton"
                            tint: "white"
                            tip: page.searching ? qsTr("Fechar busca") : qsTr("Buscar")
                            icon.source: page.searching ? Icons.url("close")
                                                        : Icons.url("search")
                            onClicked: {
                                page.searching = !page.searching;
                                if (!page.searching)
                                    searchField.clear();
                            }
                        }
                        IconButton {
                            objectName: "statusButton"
                            tint: "white"
                            tip: qsTr("Filtrar status")
                            icon.source: Icons.url("filter_list")
                            onClicked: statusMenu.popupBelow(this, false)
                        }
                        IconButton {
                            objectName: "moreButton"
                            tint: "white"
                            tip: qsTr("Mais")
                            icon.source: Icons.url("more_vert")
                            onClicked: moreMenu.popupBelow(this, true)
                        }
                    }

                    TabBar {
                        id: tabs
                        objectName: "workspaceTabBar"
                        Layout.fillWidth: true
                        background: Item {}
                        CountTab { text: qsTr("Meus"); count: workspace.tabs.countMine }
                        CountTab { text: qsTr("Não atrib."); count: workspace.tabs.countUnassigned }
                        CountTab { text: qsTr("Todos"); count: workspace.tabs.countAll }
                    }
                }
            }

            // Team filter bar.
            ItemDelegate {
                id: filaBar
                objectName: "filaBar"
                visible: workspace.tabs.teams.length > 0 && !workspace.selection.selecting
                Layout.fillWidth: true
                leftPadding: 16
                rightPadding: 8
                Accessible.name: qsTr("Fila:") + " " + workspace.tabs.teamFilterLabel
                background: Rectangle {
                    color: filaBar.hovered ? Qt.alpha(QavTheme.primary, 0.05) : "white"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: QavTheme.softTile
                    }
                }
                contentItem: RowLayout {
                    spacing: 8
                    IconImage {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        sourceSize.width: 40
                        sourceSize.height: 40
                        color: workspace.tabs.teamFilterSet ? QavTheme.primary : QavTheme.grey
                        source: Icons.url("group")
                    }
                    Label {
                        text: qsTr("Fila:")
                        color: QavTheme.grey
                    }
                    Label {
                        objectName: "filaLabel"
                        Layout.fillWidth: true
                        text: workspace.tabs.teamFilterLabel
                        font.bold: true
                        elide: Text.ElideRight
                        color: workspace.tabs.teamFilterSet ? QavTheme.primary : QavTheme.grey
                    }
                    IconButton {
                        objectName: "filaClear"
                        visible: workspace.tabs.teamFilterSet
                        implicitWidth: 30
                        implicitHeight: 30
                        padding: 6
                        tip: qsTr("Limpar fila")
                        icon.source: Icons.url("close")
                        onClicked: workspace.tabs.clearTeamFilter()
                    }
                    IconImage {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize.width: 44
                        sourceSize.height: 44
                        color: QavTheme.grey
                        source: Icons.url("arrow_drop_down")
                    }
                }
                onClicked: teamPicker.open()
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                SwipeView {
                    id: pages
                    anchors.fill: parent
                    clip: true
                    currentIndex: tabs.currentIndex
                    onCurrentIndexChanged: tabs.currentIndex = currentIndex

                    ConversationTabList {
                        screen: workspace
                        tab: "me"
                        source: workspace.tabs.mine
                        query: searchField.text
                        wide: page.wide
                        onConversationOpened: conversationId => page.openConversation(conversationId)
                    }
                    ConversationTabList {
                        screen: workspace
                        tab: "unassigned"
                        source: workspace.tabs.unassigned
                        query: searchField.text
                        wide: page.wide
                        onConversationOpened: conversationId => page.openConversation(conversationId)
                    }
                    ConversationTabList {
                        screen: workspace
                        tab: "all"
                        source: workspace.tabs.all
                        query: searchField.text
                        wide: page.wide
                        onConversationOpened: conversationId => page.openConversation(conversationId)
                    }
                }

                // A new conversation begins with its contact: picked from the contacts.
                RoundButton {
                    objectName: "newConversationButton"
                    visible: !workspace.selection.selecting
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 20
                    display: AbstractButton.IconOnly
                    icon.source: Icons.url("add_comment")
                    Accessible.name: qsTr("Nova conversa")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Nova conversa")
                    onClicked: page.openContacts(true)
                }
            }
        }

        Rectangle {
            visible: page.wide && page.listVisible
            Layout.fillHeight: true
            implicitWidth: 1
            color: Qt.darker(QavTheme.softTile, 1.05)
        }

        ConversationPane {
            id: rightPane
            objectName: "rightPane"
            visible: page.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Below 900 px the pane's view goes away, so its conversation no longer counts as
            // the one on screen (its notifications come back); widening builds it again.
            conversationId: page.wide ? workspace.openConversationId : 0
            workspace: page.logic
            listVisible: page.listVisible
            onShowListRequested: page.listVisible = true
            onClosed: workspace.openConversationId = 0
        }
    }

    // The stored server or account could not be opened: nothing below would ever load.
    Rectangle {
        objectName: "openErrorView"
        anchors.fill: parent
        visible: workspace.openError.length > 0
        color: QavTheme.background
        onVisibleChanged: if (visible) openRetry.forceActiveFocus()
        // Keeps clicks and wheel turns away from the empty lists underneath.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        ErrorState {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 380)
            title: qsTr("Não foi possível abrir a conta")
            detail: workspace.openError
            OutlinedButton {
                id: openRetry
                objectName: "openRetryButton"
                Layout.fillWidth: true
                text: qsTr("Tentar de novo")
                icon.source: Icons.url("refresh")
                onClicked: workspace.retryOpen()
            }
            OutlinedButton {
                objectName: "openServersButton"
                Layout.fillWidth: true
                text: qsTr("Trocar servidor")
                icon.source: Icons.url("swap_horiz")
                onClicked: page.menuAction("switchServer")
            }
        }
    }

    // The popups below are made from inline components that read this page's ids; qmllint of Qt
    // 6.4 cannot resolve ids across a component handed to another type, though QML does.
    // qmllint disable unqualified
    LazyPopup {
        id: statusMenu
        objectName: "statusMenu"
        host: page
        popup: Component {
            Menu {
                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                background: Rectangle {
                    implicitWidth: 220
                    radius: 12
                    color: "white"
                    border.color: QavTheme.softTile
                }
                MenuItem {
                    text: qsTr("Abertas")
                    icon.source: workspace.tabs.statusFilter === "open" ? Icons.url("check") : ""
                    onTriggered: workspace.tabs.changeStatus("open")
                }
                MenuItem {
                    text: qsTr("Pendentes")
                    icon.source: workspace.tabs.statusFilter === "pending" ? Icons.url("check") : ""
                    onTriggered: workspace.tabs.changeStatus("pending")
                }
                MenuItem {
                    text: qsTr("Resolvidas")
                    icon.source: workspace.tabs.statusFilter === "resolved" ? Icons.url("check") : ""
                    onTriggered: workspace.tabs.changeStatus("resolved")
                }
                MenuItem {
                    text: qsTr("Adiadas")
                    icon.source: workspace.tabs.statusFilter === "snoozed" ? Icons.url("check") : ""
                    onTriggered: workspace.tabs.changeStatus("snoozed")
                }
            }
        }
    }

    LazyPopup {
        id: moreMenu
        objectName: "moreMenu"
        host: page
        popup: Component {
            Menu {
                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                background: Rectangle {
                    implicitWidth: 250
                    radius: 12
                    color: "white"
                    border.color: QavTheme.softTile
                }
                MenuItem {
                    objectName: "myStatusItem"
                    text: qsTr("Meu status: %1").arg(workspace.availability.label)
                    icon.source: Icons.url("circle")
                    icon.color: workspace.availability.color
                    onTriggered: availabilitySheet.open()
                }
                MenuItem {
                    objectName: "collapseListItem"
                    visible: page.wide
                    height: visible ? implicitHeight : 0
                    text: qsTr("Recolher lista")
                    icon.source: Icons.url("left_panel_close")
                    icon.color: QavTheme.grey
                    onTriggered: page.listVisible = false
                }
                MenuItem {
                    objectName: "fullscreenItem"
                    visible: page.wide
                    height: visible ? implicitHeight : 0
                    text: page.fullscreen ? qsTr("Sair da tela cheia") : qsTr("Tela cheia")
                    icon.source: page.fullscreen ? Icons.url("fullscreen_exit")
                                                 : Icons.url("fullscreen")
                    icon.color: QavTheme.grey
                    onTriggered: page.toggleFullscreen()
                }
                ShortcutMenuItem {
                    objectName: "quickSearchItem"
                    text: qsTr("Buscar em tudo")
                    shortcut: "search"
                    icon.source: Icons.url("search")
                    icon.color: QavTheme.grey
                    onTriggered: quickSearch.open()
                }
                ShortcutMenuItem {
                    objectName: "shortcutsItem"
                    text: qsTr("Atalhos do teclado")
                    shortcut: "help"
                    icon.source: Icons.url("keyboard")
                    icon.color: QavTheme.grey
                    onTriggered: shortcutsDialog.open()
                }
            }
        }
    }

    LazyPopup {
        id: workspaceMenu
        objectName: "workspaceMenu"
        host: page
        popup: Component {
            WorkspaceMenu {
                screen: workspace
                onEntryChosen: route => page.menuAction(route)
                onAvailabilityRequested: availabilitySheet.open()
            }
        }
    }

    LazyPopup {
        id: availabilitySheet
        objectName: "availabilitySheet"
        host: page
        popup: Component {
            AvailabilitySheet {
                screen: workspace
            }
        }
    }

    LazyPopup {
        id: teamPicker
        objectName: "teamPicker"
        host: page
        popup: Component {
            TeamPickerDialog {
                screen: workspace
            }
        }
    }

    LazyPopup {
        id: quickSearch
        objectName: "quickSearch"
        host: page
        popup: Component {
            QuickSearchDialog {
                screen: workspace
                onConversationChosen: conversationId => page.openConversation(conversationId)
                onContactChosen: contactId => Navigator.open("contact", {
                    workspace: workspace, contactId: contactId, deleteAllowed: workspace.isAdmin
                })
                onRouteChosen: route => page.menuAction(route)
            }
        }
    }

    LazyPopup {
        id: shortcutsDialog
        objectName: "shortcutsDialog"
        host: page
        popup: Component {
            ShortcutsDialog {}
        }
    }

    LazyPopup {
        id: accountSwitcher
        objectName: "accountSwitcher"
        host: page
        popup: Component {
            AccountSwitcherDialog {
                screen: workspace
            }
        }
    }

    Loader {
        id: snoozeSheet
        active: false
        sourceComponent: SelectionSheet {
            objectName: "bulkSnoozeSheet"
            title: qsTr("Adiar selecionadas — volta automático")
        }
    }
    Connections {
        target: snoozeSheet.item as SelectionSheet
        function onPicked(row) {
            (snoozeSheet.item as SelectionSheet).close();
            workspace.selection.snoozePreset(row.index);
        }
        function onClosed() {
            snoozeSheet.active = false;
        }
    }

    Loader {
        id: transferSheet
        active: false
        sourceComponent: SelectionSheet {
            objectName: "bulkTransferSheet"
            title: qsTr("Transferir selecionadas")
        }
    }
    Connections {
        target: transferSheet.item as SelectionSheet
        function onPicked(row) {
            (transferSheet.item as SelectionSheet).close();
            if (row.target === "team")
                workspace.selection.transferToTeam(row.id);
            else
                workspace.selection.transferToAgent(row.id);
        }
        function onClosed() {
            transferSheet.active = false;
        }
    }

    Toast {
        id: bulkToast
        objectName: "bulkToast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 10
    }
    // qmllint enable unqualified
}
