import QtQml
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

    // The destination views take what they need from the gate once loaded, so each stays a
    // plain screen that the stack can also push on its own.
    Component {
        id: unlockView
        UnlockPage {}
    }
    Component {
        id: serversView
        ServersPage {}
    }
    Component {
        id: workspaceView
        ConversationsPage {}
    }

    Connections {
        target: content.item
        ignoreUnknownSignals: true
        function onUnlockRequested() {
            gate.unlock();
        }
    }
    Binding {
        target: content.sourceComponent === workspaceView ? content.item : null
        property: "serverId"
        value: gate.serverId
    }
    Binding {
        target: content.sourceComponent === workspaceView ? content.item : null
        property: "accountId"
        value: gate.accountId
    }
    Binding {
        target: content.sourceComponent === workspaceView ? content.item : null
        property: "serverHost"
        value: gate.serverHost
    }
    Binding {
        target: content.sourceComponent === workspaceView ? content.item : null
        property: "accountName"
        value: gate.accountName
    }
}
