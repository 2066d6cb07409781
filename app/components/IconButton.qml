import QtQuick
import QtQuick.Controls
import QavVozu

// A round icon-only button; `tip` is its tooltip and its accessible name, and the tooltip also
// names the keys of `shortcut` (an id of Shortcuts) when it has one.
ToolButton {
    id: control
    property string tip
    property string shortcut
    property color tint: QavTheme.grey
    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    display: AbstractButton.IconOnly
    icon.color: tint
    icon.width: 22
    icon.height: 22
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.delay: 600
    ToolTip.text: Shortcuts.tip(tip, shortcut)
    Accessible.name: tip

    background: Rectangle {
        radius: width / 2
        color: Qt.alpha(control.tint, control.down ? 0.24 : control.hovered ? 0.14 : 0)
        border.width: control.visualFocus ? 2 : 0
        border.color: Qt.alpha(control.tint, 0.7)
    }
}
