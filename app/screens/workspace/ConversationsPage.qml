import QtQuick
import QtQuick.Controls
import QavVozu

// The workspace of one account. For now its frame; the conversation lists come next.
Page {
    id: page
    objectName: "conversationsPage"
    property string serverHost
    property string accountName
    background: Rectangle { color: QavColors.background }

    header: TopBar {
        title: page.accountName
    }

    Label {
        anchors.centerIn: parent
        text: page.serverHost
        color: QavColors.grey
    }
}
