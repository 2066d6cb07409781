import QtQuick
import QtQuick.Controls
import QavVozu

// A menu entry that shows, at its right, the keys of `shortcut` (an id of Shortcuts), so the
// agent learns them from the mouse.
MenuItem {
    id: item
    property string shortcut
    readonly property string keys: Shortcuts.keys(shortcut)
    // Entries of screens the app does not have yet stay in the menu, visibly out of reach.
    opacity: enabled ? 1 : 0.45
    rightPadding: keys.length > 0 ? keysLabel.implicitWidth + 24 : 16

    Label {
        id: keysLabel
        objectName: "menuShortcutKeys"
        visible: item.keys.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: item.keys
        color: QavTheme.grey
        font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
    }
}
