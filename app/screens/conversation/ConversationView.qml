import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQml
import QavVozu

// One open conversation: the top bar with the contact and the conversation's actions, the
// timeline newest at the bottom, and the composer. Embedded in the workspace's right-hand pane
// or shown as a screen of its own.
FocusScope {
    id: view
    objectName: "conversationView"

    property ConversationScreen screen
    property bool embedded: false
    property bool listVisible: true

    signal closeRequested()
    signal showListRequested()
    signal resendRequested(var id)
    // The view is about to go with a message still on screen, for whoever stays to show it.
    signal leavingWithToast(string text, color fill)
    // A screen reached from this conversation (its contact, the contact's notes, its own fields):
    // the pane opens the route with the workspace beside these parameters.
    signal openRequested(string route, var params)

    readonly property bool chatDark: QavVozuApp.vozuDark
    readonly property QavChatColors chat: QavTheme.chat(chatDark)
    readonly property real bubbleMaxWidth: Math.max(220, Math.min(620, timeline.width * 0.76))
    readonly property bool selecting: selection.active

    // A failed send is retried in place by the composer that made it.
    onResendRequested: id => composerBar.resend(id)

    function showToast(text: string, fill: color) {
        toast.show(text, fill);
    }

    // Scroll offsets count from the newest message at the bottom (0) up to `maxOffset()`.
    function maxOffset(): real {
        return Math.max(0, timeline.contentHeight - timeline.height);
    }
    function bottomContentY(): real {
        return timeline.originY + timeline.contentHeight - timeline.height;
    }
    function offset(): real {
        return bottomContentY() - timeline.contentY;
    }
    // Home, End and the newest-message button end exactly on their message: the list's size is
    // an estimate that the delegates built on the way refine.
    function scrollToEnd(top: bool, duration: int) {
        view.scrollTo(top ? maxOffset() : 0, duration);
        scrollAnimation.snap = top ? "top" : "bottom";
    }
    function scrollTo(target: real, duration: int) {
        scrollAnimation.stop();
        scrollAnimation.snap = "";
        scrollAnimation.duration = duration;
        scrollAnimation.to = bottomContentY() - Math.max(0, Math.min(maxOffset(), target));
        scrollAnimation.start();
    }
    function toBottom() {
        bottomTimer.restart();
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Component.onDestruction: {
        if (view.screen)
            view.screen.close();
    }

    MessageSelection {
        id: selection
        model: view.screen ? view.screen.messages : null
        onToastRequested: (text, kind) => view.showToast(text, QavTheme.toastColor(kind))
    }
    NewestFirstModel {
        id: newestFirst
        source: view.screen ? view.screen.messages : null
    }
    WhatsAppText { id: links }
    ConversationMenu {
        id: menuEntries
        screen: view.screen
    }
    ConversationActions {
        id: actions
        objectName: "conversationActions"
        screen: view.screen
        onToastRequested: (text, kind) => view.showToast(text, QavTheme.toastColor(kind))
        // The sheet opens at once and shows that its rows load (see ConversationSheets).
        onSheetLoading: (kind, properties) => {
            const components = { transfer: transferSheet, fila: filaSheet, labels: labelsSheet };
            properties.loading = true;
            view.openSheet(kind, components[kind], properties);
        }
        onMacrosReady: {
            const sheet = view.openSheet("macros", macrosSheet, {});
            if (sheet)
                sheet.confirmRequested.connect(index => view.openSheet("macroConfirm", macroConfirm, { index: index }));
        }
        onLeaveRequested: {
            if (toast.shown)
                view.leavingWithToast(toast.text, toast.color);
            view.closeRequested();
        }
    }
    // Sheets are made when opened and destroy themselves when closed; one of a kind at a time.
    ConversationSheets {
        id: sheets
        actions: actions
        view: view
    }
    // Null, and nothing opens, while a sheet of that kind is open.
    function openSheet(kind: string, component: Component, properties: var): var {
        if (sheets.isShown(kind))
            return null;
        properties.actions = actions;
        const sheet = component.createObject(view, properties);
        sheets.add(kind, sheet);
        sheet.open();
        return sheet;
    }
    function openStatusSheet() {
        if (!actions.statusRunning)
            view.openSheet("status", statusSheet, {});
    }
    function openSnoozeSheet() {
        if (sheets.isShown("snoozePicker") || actions.snoozeRunning)
            return;
        const sheet = view.openSheet("snooze", snoozeSheet, {});
        if (sheet)
            sheet.pickRequested.connect(() => view.openSheet("snoozePicker", snoozePicker, {}));
    }
    // The contact's detail page, when the conversation has a contact.
    function openContact() {
        if (!view.screen || view.screen.contactIdValue < 1)
            return;
        view.openRequested("contactDetail", {
            contactId: view.screen.contactIdValue, name: view.screen.contactName,
            thumbnail: view.screen.contactThumbnail
        });
    }
    function runMenuEntry(value: string) {
        switch (value) {
        case "contact": view.openContact(); break;
        case "conv_fields":
            view.openRequested("conversationFields", { conversationId: view.screen.conversationIdValue });
            break;
        case "labels": sheets.openLabels(); break;
        case "macros": actions.openMacros(); break;
        case "transfer": sheets.openTransfer(); break;
        case "snooze": view.openSnoozeSheet(); break;
        case "status": view.openStatusSheet(); break;
        case "assume": actions.assume(); break;
        case "release": actions.release(); break;
        }
    }
    // The actions' keys (see Shortcuts): only while this view is on screen with nothing over it,
    // and those without Ctrl or Alt never while the agent types.
    readonly property bool keysReady: view.screen !== null && !view.selecting
    ActionKey {
        action: "resolve"
        view: view
        ready: view.keysReady
        onActivated: actions.toggleResolve()
    }
    ActionKey {
        action: "snooze"
        view: view
        ready: view.keysReady
        onActivated: view.openSnoozeSheet()
    }
    ActionKey {
        action: "transfer"
        view: view
        ready: view.keysReady
        onActivated: sheets.openTransfer()
    }
    ActionKey {
        action: "labels"
        view: view
        ready: view.keysReady
        onActivated: sheets.openLabels()
    }
    ActionKey {
        action: "macros"
        view: view
        ready: view.keysReady && view.screen.macros.length > 0
        onActivated: actions.openMacros()
    }
    ActionKey {
        action: "assume"
        view: view
        ready: view.keysReady
        onActivated: actions.assume()
    }
    ActionKey {
        action: "reply"
        view: view
        ready: view.keysReady
        onActivated: composerBar.focusInput()
    }
    // On a screen of its own the workspace's list of keys is not on screen.
    ActionKey {
        action: "help"
        view: view
        ready: view.keysReady && !view.embedded
        onActivated: shortcutsDialog.open()
    }
    LazyPopup {
        id: shortcutsDialog
        host: view
        popup: Component {
            ShortcutsDialog {}
        }
    }

    AttachmentActions {
        id: attachmentActions
        session: view.screen ? view.screen.session : null
        onToast: (text, kind) => view.showToast(text, QavTheme.toastColor(kind))
    }

    Connections {
        target: view.screen
        function onScrollToBottomRequested() { view.toBottom(); }
    }

    // After the next frame, so a message just added has its place in the list.
    Timer {
        id: bottomTimer
        interval: 16
        onTriggered: {
            if (timeline.count > 0)
                view.scrollToEnd(false, 250);
        }
    }

    Keys.onPressed: event => {
        if (timeline.count === 0 || !timeline.visible)
            return;
        let step = 0;
        switch (event.key) {
        case Qt.Key_Down: step = -60; break;
        case Qt.Key_Up: step = 60; break;
        case Qt.Key_PageDown: step = -400; break;
        case Qt.Key_PageUp: step = 400; break;
        }
        if (step !== 0) {
            const from = scrollAnimation.running ? bottomContentY() - scrollAnimation.to : offset();
            view.scrollTo(from + step, 90);
            event.accepted = true;
        } else if (event.key === Qt.Key_Home) {
            view.scrollToEnd(false, 200);
            event.accepted = true;
        } else if (event.key === Qt.Key_End) {
            view.scrollToEnd(true, 200);
            event.accepted = true;
        }
    }

    Rectangle {
        anchors.fill: parent
        color: view.chat.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- top bar ----
        ToolBar {
            id: topBar
            objectName: "conversationTopBar"
            visible: !view.selecting
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                spacing: 4

                IconButton {
                    objectName: "backButton"
                    visible: !view.embedded
                    tip: qsTr("Voltar")
                    tint: QavTheme.scheme.topBarForeground
                    icon.source: Icons.url("arrow_back")
                    onClicked: view.closeRequested()
                }
                IconButton {
                    objectName: "showListButton"
                    visible: view.embedded && !view.listVisible
                    tip: qsTr("Mostrar lista de conversas")
                    tint: QavTheme.scheme.topBarForeground
                    icon.source: Icons.url("menu")
                    onClicked: view.showListRequested()
                }

                // Contact: avatar, name, live state; a click opens the contact (the menu's
                // "Ver/editar contato" is the keyboard's way).
                RowLayout {
                    objectName: "contactTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    spacing: 10
                    TapHandler {
                        enabled: view.screen !== null && view.screen.contactIdValue > 0
                        onTapped: view.openContact()
                    }
                    HoverHandler {
                        enabled: view.screen !== null && view.screen.contactIdValue > 0
                        cursorShape: Qt.PointingHandCursor
                    }
                    Item {
                        implicitWidth: 38
                        implicitHeight: 38
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: QavTheme.primaryLight
                            Label {
                                objectName: "avatarInitial"
                                anchors.centerIn: parent
                                text: view.screen ? view.screen.contactInitial : "?"
                                color: "white"
                                font.bold: true
                                font.pixelSize: Math.round(16 * QavVozuApp.textScale)
                            }
                        }
                        Image {
                            id: avatarImage
                            anchors.fill: parent
                            visible: status === Image.Ready
                            source: view.screen ? view.screen.contactThumbnail : ""
                            sourceSize.width: 76
                            sourceSize.height: 76
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        // Rounds the picture against the bar.
                        Rectangle {
                            visible: avatarImage.visible
                            anchors.fill: parent
                            anchors.margins: -6
                            radius: width / 2
                            color: "transparent"
                            border.width: 6
                            border.color: QavTheme.scheme.topBarBackground
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label {
                            objectName: "contactName"
                            Layout.fillWidth: true
                            text: view.screen ? view.screen.contactName : ""
                            color: QavTheme.scheme.topBarForeground
                            font.bold: true
                            font.pixelSize: Math.round(16 * QavVozuApp.textScale)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        RowLayout {
                            spacing: 5
                            Rectangle {
                                implicitWidth: 6
                                implicitHeight: 6
                                radius: 3
                                color: view.screen && view.screen.live ? QavTheme.live : QavTheme.warning
                            }
                            Label {
                                objectName: "conversationLiveText"
                                text: view.screen && view.screen.live ? qsTr("ao vivo") : qsTr("conectando…")
                                color: Qt.alpha(QavTheme.scheme.topBarForeground, 0.85)
                                font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                            }
                        }
                    }
                }

                IconButton {
                    objectName: "notesButton"
                    opacity: enabled ? 1 : 0.55
                    tip: qsTr("Notas do cliente")
                    tint: QavTheme.scheme.topBarForeground
                    icon.source: Icons.url("sticky_note")
                    enabled: view.screen !== null && view.screen.contactIdValue >= 1
                    onClicked: view.openRequested("contactNotes", {
                        contactId: view.screen.contactIdValue, name: view.screen.contactName,
                        thumbnail: view.screen.contactThumbnail
                    })
                }
                BarButton {
                    objectName: "resolveButton"
                    visible: view.embedded
                    readonly property bool resolved: view.screen && view.screen.convStatus === "resolved"
                    text: resolved ? qsTr("Reabrir") : qsTr("Resolver")
                    tip: resolved ? qsTr("Reabrir esta conversa") : qsTr("Marcar como resolvida")
                    shortcut: "resolve"
                    enabled: !actions.statusRunning
                    icon.source: resolved ? Icons.url("replay")
                                          : Icons.url("check")
                    onClicked: actions.toggleResolve()
                }
                BarButton {
                    objectName: "transferButton"
                    visible: view.embedded
                    text: qsTr("Transferir")
                    tip: qsTr("Transferir para uma fila ou um agente")
                    shortcut: "transfer"
                    enabled: !actions.transferRunning
                    icon.source: Icons.url("swap_horiz")
                    onClicked: sheets.openTransfer()
                }
                BarButton {
                    objectName: "snoozeButton"
                    visible: view.embedded
                    text: qsTr("Adiar")
                    tip: qsTr("Adiar (agendar retorno)")
                    shortcut: "snooze"
                    enabled: !actions.snoozeRunning
                    icon.source: Icons.url("snooze")
                    onClicked: view.openSnoozeSheet()
                }
                IconButton {
                    objectName: "macrosButton"
                    opacity: enabled ? 1 : 0.55
                    visible: view.embedded && view.screen !== null && view.screen.macros.length > 0
                    tip: qsTr("Macros (ações rápidas)")
                    shortcut: "macros"
                    enabled: !actions.macroRunning
                    tint: QavTheme.scheme.topBarForeground
                    icon.source: Icons.url("auto_awesome")
                    onClicked: actions.openMacros()
                }
                IconButton {
                    id: overflowButton
                    objectName: "overflowButton"
                    tip: qsTr("Mais opções")
                    tint: QavTheme.scheme.topBarForeground
                    icon.source: Icons.url("more_vert")
                    onClicked: overflowMenu.open()

                    Menu {
                        id: overflowMenu
                        objectName: "conversationMenu"
                        y: overflowButton.height
                        // Its own colours: the top bar's white text would carry over.
                        palette.windowText: QavTheme.ink
                        palette.buttonText: QavTheme.ink
                        palette.text: QavTheme.ink
                        font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                        background: Rectangle {
                            implicitWidth: 270
                            radius: 12
                            color: "white"
                            border.color: QavTheme.softTile
                        }
                        onOpened: Navigator.popupOpened(overflowMenu)
                        onClosed: Navigator.popupClosed(overflowMenu)
                        Instantiator {
                            model: menuEntries.entries
                            delegate: ShortcutMenuItem {
                                id: entryItem
                                required property var modelData
                                objectName: "menu_" + entryItem.modelData.value
                                shortcut: entryItem.modelData.value
                                text: entryItem.modelData.text
                                icon.source: entryItem.modelData.icon.length > 0
                                             ? Icons.url(entryItem.modelData.icon) : ""
                            }
                            onObjectAdded: (index, object) => {
                                const item = object as ShortcutMenuItem;
                                const value = item.modelData.value;
                                item.enabled = Qt.binding(() => actions.menuActions.indexOf(value) >= 0);
                                item.triggered.connect(() => view.runMenuEntry(value));
                                overflowMenu.insertItem(index, item);
                            }
                            onObjectRemoved: (index, object) => overflowMenu.removeItem(object as ShortcutMenuItem)
                        }
                    }
                }
            }
        }

        // ---- selection bar ----
        ToolBar {
            objectName: "selectionBar"
            visible: view.selecting
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                IconButton {
                    objectName: "exitSelectionButton"
                    tip: qsTr("Fechar")
                    tint: QavTheme.scheme.topBarForeground
                    icon.source: Icons.url("close")
                    onClicked: selection.clear()
                }
                Label {
                    objectName: "selectionTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    text: selection.title
                    color: QavTheme.scheme.topBarForeground
                    font.bold: true
                    font.pixelSize: Math.round(17 * QavVozuApp.textScale)
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "copyButton"
                    tip: qsTr("Copiar")
                    tint: QavTheme.scheme.topBarForeground
                    enabled: selection.count > 0
                    icon.source: Icons.url("content_copy")
                    onClicked: selection.copy()
                }
            }
        }

        // ---- offline banner ----
        Rectangle {
            objectName: "offlineBanner"
            visible: view.screen !== null && view.screen.showOfflineBanner
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 14
            color: QavTheme.caution
            RowLayout {
                id: bannerRow
                anchors.verticalCenter: parent.verticalCenter
                x: 14
                width: parent.width - 28
                spacing: 8
                IconImage {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    sourceSize.width: 36
                    sourceSize.height: 36
                    source: Icons.url("cloud_off")
                    color: "white"
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Sem conexão — mostrando conversa salva")
                    color: "white"
                    font.weight: Font.DemiBold
                    font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                    elide: Text.ElideRight
                }
            }
        }

        // ---- timeline ----
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TimelineList {
                id: timeline
                anchors.fill: parent
                visible: view.screen !== null && !view.screen.loading && !view.screen.showErrorView
                         && newestFirst.count > 0
                model: newestFirst
                bubbleMaxWidth: view.bubbleMaxWidth
                chatDark: view.chatDark
                selecting: view.selecting
                selectedIds: selection.ids
                loadingOlder: view.screen !== null && view.screen.loadingOlder
                onBubbleTapped: id => selection.tap(id)
                onBubbleLongPressed: id => selection.press(id)
                onLinkActivated: link => links.openLink(link)
                onImageRequested: url => imageViewer.createObject(view, { url: url, actions: attachmentActions }).open()
                onFileRequested: url => fileSheet.createObject(view, { url: url, actions: attachmentActions }).open()
                onResendRequested: id => view.resendRequested(id)

                onContentYChanged: timeline.report()
                onContentHeightChanged: timeline.report()
                onHeightChanged: timeline.report()
                function report() {
                    if (view.screen && timeline.count > 0)
                        view.screen.onScroll(view.offset(), view.maxOffset());
                }

                NumberAnimation {
                    id: scrollAnimation
                    property string snap
                    target: timeline
                    property: "contentY"
                    easing.type: Easing.OutCubic
                    onFinished: {
                        if (scrollAnimation.snap === "bottom")
                            timeline.positionViewAtBeginning();
                        else if (scrollAnimation.snap === "top")
                            timeline.positionViewAtEnd();
                    }
                }
            }

            BusyIndicator {
                objectName: "loadingSpinner"
                anchors.centerIn: parent
                visible: view.screen === null || view.screen.loading
                running: visible
            }

            ErrorState {
                objectName: "errorView"
                visible: view.screen !== null && !view.screen.loading && view.screen.showErrorView
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 380)
                title: qsTr("Não foi possível carregar a conversa")
                detail: view.screen ? view.screen.loadError : ""
                detailObjectName: "loadErrorText"
                titleColor: view.chat.ink
                iconColor: view.chat.icon
                OutlinedButton {
                    objectName: "retryButton"
                    text: qsTr("Tentar de novo")
                    icon.source: Icons.url("refresh")
                    onClicked: view.screen.reload()
                }
            }

            Label {
                objectName: "emptyTimeline"
                anchors.centerIn: parent
                visible: view.screen !== null && !view.screen.loading && !view.screen.showErrorView
                         && newestFirst.count === 0
                text: qsTr("Nenhuma mensagem ainda")
                color: view.chat.icon
                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
            }

            RoundButton {
                objectName: "scrollDownButton"
                visible: timeline.visible && view.screen !== null && view.screen.showScrollDown
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 22
                anchors.bottomMargin: 14
                width: 42
                height: 42
                icon.source: Icons.url("arrow_downward")
                icon.width: 22
                icon.height: 22
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Ir para a mensagem mais recente")
                Accessible.name: ToolTip.text
                onClicked: view.toBottom()
            }

            Toast {
                id: toast
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                z: 10
            }
        }

        // The composer goes here; it stays out of the way while messages are selected.
        ComposerBar {
            id: composerBar
            objectName: "composerBar"
            Layout.fillWidth: true
            visible: !view.selecting
            screen: view.screen
            chatDark: view.chatDark
            onToastRequested: (text, kind) => view.showToast(text, QavTheme.toastColor(kind))
            // Esc leaves the field, so the keys of the actions work again.
            onLeaveRequested: view.forceActiveFocus()
        }
    }

    Component {
        id: imageViewer
        ImageViewer {}
    }
    Component {
        id: fileSheet
        FileSheet {}
    }
    Component {
        id: statusSheet
        StatusSheet {}
    }
    Component {
        id: snoozeSheet
        SnoozeSheet {}
    }
    Component {
        id: snoozePicker
        SnoozePicker {}
    }
    Component {
        id: transferSheet
        TransferSheet {}
    }
    Component {
        id: filaSheet
        FilaSheet {}
    }
    Component {
        id: labelsSheet
        LabelsSheet {}
    }
    Component {
        id: macrosSheet
        MacrosSheet {}
    }
    Component {
        id: macroConfirm
        MacroConfirmDialog {}
    }
    // Copy and select all on a message's text: one menu for the whole timeline.
    BubbleTextMenu {
        id: textMenu
        context: timeline.bubbleContext
        dark: view.chatDark
    }

    component BarButton: ToolButton {
        id: barButton
        property string tip
        property string shortcut
        display: AbstractButton.TextBesideIcon
        icon.width: 18
        icon.height: 18
        icon.color: QavTheme.scheme.topBarForeground
        font.pixelSize: Math.round(13.5 * QavVozuApp.textScale)
        font.bold: true
        palette.buttonText: QavTheme.scheme.topBarForeground
        opacity: enabled ? 1 : 0.55
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.delay: 600
        ToolTip.text: Shortcuts.tip(tip, shortcut)
        Accessible.name: text
        background: Rectangle {
            implicitHeight: 34
            radius: 17
            color: Qt.alpha("white", barButton.down ? 0.24 : barButton.hovered ? 0.14 : 0)
        }
    }
}
