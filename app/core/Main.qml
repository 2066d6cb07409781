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
        color: QavTheme.background
    }

    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        focus: true
        // Made by the stack itself, so that replacing the whole stack destroys the gate and what
        // it shows.
        initialItem: Routes.page("gate")
        Component.onCompleted: Navigator.stack = stack

        Connections {
            target: Navigator
            function onPopRequested() {
                stack.pop();
            }
            function onPushRequested(page: url, properties: var) {
                stack.push(page, properties);
            }
            function onReplaceTopRequested(page: url, properties: var) {
                stack.replace(page, properties);
            }
            function onReplaceAllRequested(page: url, properties: var) {
                stack.replace(null, page, properties);
            }
            function onToastRequested(text: string, durationMs: int) {
                handedToast.duration = durationMs;
                handedToast.show(text, QavTheme.success);
            }
        }
    }

    Toast {
        id: handedToast
        objectName: "handedToast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 10
    }
}
