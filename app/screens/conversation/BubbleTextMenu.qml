import QtQuick
import QtQuick.Controls
import QavVozu

// The menu of a message's text, as selectable text has it: copy the selection, select it all.
// One per timeline: it opens on the bubble that asks through the timeline's shared context.
Menu {
    id: menu
    objectName: "bubbleTextMenu"
    property BubbleContext context
    property bool dark: false
    readonly property QavChatColors chat: QavTheme.chat(dark)
    // The bubble the menu was opened on; cleared by QML if the bubble goes away meanwhile.
    property MessageBubbleItem bubble: null

    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
    palette.active.windowText: menu.chat.ink
    palette.inactive.windowText: menu.chat.ink
    palette.disabled.windowText: menu.chat.inkDisabled
    palette.light: menu.chat.highlight
    palette.midlight: menu.chat.highlightPressed
    background: Rectangle {
        implicitWidth: 200
        radius: 12
        color: menu.chat.menu
        border.color: menu.chat.highlight
    }

    Connections {
        target: menu.context
        function onContextMenuRequested(bubble: MessageBubbleItem, position: point) {
            menu.bubble = bubble;
            const at = bubble.mapToItem(menu.parent, position.x, position.y);
            menu.popup(at.x, at.y);
        }
    }
    // A bubble reused for another message no longer holds the text the menu was opened on.
    Connections {
        target: menu.bubble
        function onMessageChanged() { menu.close(); }
    }
    onOpened: Navigator.popupOpened(menu)
    onClosed: {
        Navigator.popupClosed(menu);
        if (menu.bubble)
            menu.bubble.textMenuClosed();
    }

    MenuItem {
        objectName: "copyTextItem"
        text: qsTr("Copiar")
        enabled: menu.bubble !== null && menu.bubble.selectedText.length > 0
        onTriggered: {
            if (menu.bubble)
                menu.bubble.copySelection();
        }
    }
    MenuItem {
        objectName: "selectAllItem"
        text: qsTr("Selecionar tudo")
        onTriggered: {
            if (menu.bubble)
                menu.bubble.selectAll();
        }
    }
}
