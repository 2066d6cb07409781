import QtQuick
import QtQuick.Controls
import QtQml
import QavVozu

// The bubbles of the timeline, newest at the bottom (item 0). Only the visible bubbles and, once
// they are on screen, a little beyond are built; while an older page loads a small spinner sits
// above the oldest.
ListView {
    id: list
    objectName: "timeline"
    property real bubbleMaxWidth: 620
    property bool chatDark: false
    property bool selecting: false
    property var selectedIds: []
    property bool loadingOlder: false
    readonly property BubbleContext bubbleContext: bubbles

    signal bubbleTapped(var id)
    signal bubbleLongPressed(var id)
    signal linkActivated(string link)
    signal imageRequested(string url)
    signal fileRequested(string url)
    signal resendRequested(var id)

    clip: true
    verticalLayoutDirection: ListView.BottomToTop
    boundsBehavior: Flickable.StopAtBounds
    spacing: 2
    reuseItems: true
    // The page shows as soon as its visible bubbles exist; those just beyond the view are built
    // after that first frame, ready for scrolling.
    cacheBuffer: 0
    Connections {
        target: list.Window.window
        enabled: list.cacheBuffer === 0 && list.count > 0
        function onFrameSwapped() {
            list.cacheBuffer = 600;
        }
    }
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Mensagens")
    ScrollBar.vertical: ScrollBar {
        objectName: "timelineScrollBar"
        policy: ScrollBar.AlwaysOn
    }

    // What every bubble shares, set once here rather than bound in each of them.
    BubbleContext {
        id: bubbles
        width: list.width
        maxBubbleWidth: list.bubbleMaxWidth
        chatDark: list.chatDark
        primary: QavTheme.primary
        textScale: QavVozuApp.textScale
        selecting: list.selecting
        selectedIds: list.selectedIds
        imageView: attachmentImage
        onTapped: id => list.bubbleTapped(id)
        onLongPressed: id => list.bubbleLongPressed(id)
        onLinkActivated: link => list.linkActivated(link)
        onImageRequested: url => list.imageRequested(url)
        onFileRequested: url => list.fileRequested(url)
        onResendRequested: id => list.resendRequested(id)
    }

    Component {
        id: attachmentImage
        AttachmentImage {}
    }

    delegate: MessageBubble {
        id: row
        readonly property TimelineList owner: row.ListView.view as TimelineList
        context: row.owner ? row.owner.bubbleContext : null
    }

    // Breathing room under the newest message; margins would blur where offset 0 is.
    header: Item { height: 8 }

    // With the list reversed the footer is the topmost item.
    footer: Item {
        id: olderRow
        readonly property TimelineList owner: olderRow.ListView.view as TimelineList
        width: olderRow.owner ? olderRow.owner.width : 0
        height: olderRow.owner && olderRow.owner.loadingOlder ? 44 : 8
        BusyIndicator {
            objectName: "olderSpinner"
            anchors.centerIn: parent
            visible: olderRow.owner !== null && olderRow.owner.loadingOlder
            running: visible
            implicitWidth: 28
            implicitHeight: 28
        }
    }
}
