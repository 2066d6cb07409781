import QtQuick
import QtQuick.Controls
import QtTest
import QavVozu

// Escape closes the topmost dialog, then the topmost pushed screen, and nothing on the first.
Item {
    id: root
    width: 800
    height: 600

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item { objectName: "first" }
        Component.onCompleted: Navigator.stack = stack
        Connections {
            target: Navigator
            function onPopRequested() { stack.pop(StackView.Immediate) }
        }
    }

    Component {
        id: pushed
        Item {
            objectName: "second"
            property bool canClose: true
            TextField { id: field; objectName: "field"; focus: true; placeholderText: "Nome" }
        }
    }

    QavDialog {
        id: dialog
        title: "Remover servidor"
        standardButtons: Dialog.Cancel
    }

    TestCase {
        name: "Navigation"
        when: windowShown

        function test_escapeClosesTopmostThenNothing() {
            stack.push(pushed, {}, StackView.Immediate)
            compare(stack.depth, 2)
            dialog.open()
            tryCompare(dialog, "opened", true)

            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(stack.depth, 2)

            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)

            keyClick(Qt.Key_Escape)
            compare(stack.depth, 1)
            compare(stack.currentItem.objectName, "first")
        }

        function test_escapeWithModifierDoesNothing() {
            stack.push(pushed, {}, StackView.Immediate)
            keyClick(Qt.Key_Escape, Qt.ShiftModifier)
            compare(stack.depth, 2)
            stack.currentItem.canClose = false
            keyClick(Qt.Key_Escape)
            compare(stack.depth, 2)
            stack.pop(StackView.Immediate)
        }
    }
}
