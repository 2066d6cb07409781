import QtQuick
import QavVozu

// A key of the Shortcuts table on a view: it acts only while `view` is on screen and `ready`,
// and one without Ctrl or Alt never while a text field has the keyboard (Shortcuts.acts).
Shortcut {
    id: key
    // The key's id in the table.
    required property string action
    required property Item view
    property bool ready: true
    readonly property Item keyboardFocus: key.view.Window.activeFocusItem

    sequences: Shortcuts.sequences(key.action)
    autoRepeat: Shortcuts.repeats(key.action)
    enabled: Shortcuts.acts(key.action, key.view.visible && key.ready, key.keyboardFocus)
}
