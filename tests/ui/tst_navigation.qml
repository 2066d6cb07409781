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
            // Declared in the screen and never announced to the navigator.
            property alias menu: screenMenu
            Menu {
                id: screenMenu
                MenuItem { text: "Meu status" }
            }
            property alias sheet: screenSheet
            Popup {
                id: screenSheet
                closePolicy: Popup.NoAutoClose
            }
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

        // A screen's own menu closes before the screen behind it; a sheet opened over the menu
        // closes first.
        function test_escapeClosesAScreensMenuFirst() {
            stack.push(pushed, {}, StackView.Immediate)
            const screen = stack.currentItem
            screen.menu.open()
            tryCompare(screen.menu, "opened", true)
            screen.sheet.open()
            tryCompare(screen.sheet, "opened", true)

            keyClick(Qt.Key_Escape)
            tryCompare(screen.sheet, "visible", false)
            verify(screen.menu.visible)
            keyClick(Qt.Key_Escape)
            tryCompare(screen.menu, "visible", false)
            compare(stack.depth, 2)

            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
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
