import QtQuick
import QtQuick.Controls
import QavVozu

// The first screen: a spinner while the destination resolves, then the unlock screen or the
// destination itself.
Item {
    id: gateView
    objectName: "gate"

    EntryGate {
        id: gate
        Component.onCompleted: boot()
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: gate.loading
        visible: running
        Accessible.name: qsTr("Carregando")
    }

    Loader {
        id: content
        anchors.fill: parent
        active: !gate.loading
        focus: true
        sourceComponent: gate.locked ? unlockView
                       : gate.destination === EntryGate.Workspace ? workspaceView : serversView
    }

    Component {
        id: unlockView
        UnlockPage {
            onUnlockRequested: gate.unlock()
        }
    }
    Component {
        id: serversView
        ServersPage {}
    }
    Component {
        id: workspaceView
        ConversationsPage {
            serverHost: gate.serverHost
            accountName: gate.accountName
        }
    }
}
