import QtQuick
import QtQuick.Controls
import QavVozu

// The bubbles of the timeline, newest at the bottom (item 0). Only the visible bubbles and a
// little beyond are built; while an older page loads a small spinner sits above the oldest.
ListView {
    id: list
    objectName: "timeline"
    property real bubbleMaxWidth: 620
    property bool chatDark: false
    property bool selecting: false
    property var selectedIds: []
    property bool loadingOlder: false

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
    cacheBuffer: 600
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Mensagens")
    ScrollBar.vertical: ScrollBar {
        objectName: "timelineScrollBar"
        policy: ScrollBar.AlwaysOn
    }

    delegate: MessageBubble {
        id: row
        readonly property TimelineList owner: row.ListView.view as TimelineList
        width: row.owner ? row.owner.width : 0
        maxBubbleWidth: row.owner ? row.owner.bubbleMaxWidth : 620
        chatDark: row.owner ? row.owner.chatDark : false
        selecting: row.owner ? row.owner.selecting : false
        selected: row.owner !== null && row.owner.selecting && row.owner.selectedIds.indexOf(row.messageId) >= 0
        onTapped: id => row.owner.bubbleTapped(id)
        onLongPressed: id => row.owner.bubbleLongPressed(id)
        onLinkActivated: link => row.owner.linkActivated(link)
        onImageRequested: url => row.owner.imageRequested(url)
        onFileRequested: url => row.owner.fileRequested(url)
        onResendRequested: id => row.owner.resendRequested(id)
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
