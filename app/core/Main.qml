import QtQml
import QtQuick
import QtQuick.Controls
import QavVozu

// The root view: theme, text scale and the root screen stack with the entry gate first.
Control {
    id: root
    anchors.fill: parent
    focus: true
    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
    font.family: "DejaVu Sans"

    background: Rectangle {
        color: QavColors.background
    }

    Component {
        id: gateScreen
        Gate {}
    }

    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        focus: true
        // A component, so that replacing the whole stack destroys the gate and what it shows.
        initialItem: gateScreen
        Component.onCompleted: Navigator.stack = stack

        Connections {
            target: Navigator
            function onPopRequested() {
                stack.pop();
            }
            function onPushRequested(screen: Component, properties: var) {
                stack.push(screen, properties);
            }
            function onReplaceAllRequested(screen: url, properties: var) {
                stack.replace(null, screen, properties);
            }
        }
    }
}
