import QtQuick
import QtQuick.Controls
import QavVozu

// The rows of one tab. Tiles read the workspace through it and report a tap through
// `conversationOpened`.
ListView {
    property ConversationsScreen screen
    property bool wide: false
    signal conversationOpened(var conversationId)
    clip: true
    boundsBehavior: Flickable.DragOverBounds
    Accessible.role: Accessible.List
    ScrollBar.vertical: ScrollBar {}
}
