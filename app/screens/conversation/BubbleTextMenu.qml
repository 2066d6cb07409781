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
    // The bubble the menu was opened on; cleared by QML if the bubble goes away meanwhile.
    property MessageBubbleItem bubble: null

    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
    palette.active.windowText: menu.dark ? "#E9EDEF" : "#1E1B2E"
    palette.inactive.windowText: menu.dark ? "#E9EDEF" : "#1E1B2E"
    palette.disabled.windowText: menu.dark ? "#5F717C" : "#B4AFC2"
    palette.light: menu.dark ? "#2A3942" : QavColors.softTile
    palette.midlight: menu.dark ? "#33444E" : "#E4DFEE"
    background: Rectangle {
        implicitWidth: 200
        radius: 12
        color: menu.dark ? "#233138" : "white"
        border.color: menu.dark ? "#2A3942" : QavColors.softTile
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
