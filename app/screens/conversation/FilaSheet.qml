import QtQuick
import QtQuick.Layouts
import QavVozu

// One fila: transfer to it keeping the agent or without one, or to one of its members.
ActionSheet {
    id: sheet
    objectName: "filaSheet"
    property ConversationActions actions
    property var teamId: 0
    property string teamName
    property var members: []

    title: qsTr("Fila: %1").arg(teamName)
    titleIcon: "group"
    firstFocus: keepRow

    function pick(name: string, agentId: var, removeAgent: bool) {
        const actions = sheet.actions;
        const team = sheet.teamId;
        sheet.close();
        actions.transfer(name, agentId, removeAgent, team);
    }

    SheetItem {
        id: keepRow
        objectName: "filaKeepAgent"
        iconName: "group"
        title: qsTr("Só a fila — manter o agente atual")
        subtitle: qsTr("Transfere pra fila sem mexer no responsável")
        onClicked: sheet.pick(sheet.teamName, 0, false)
    }
    SheetItem {
        objectName: "filaNoAgent"
        iconName: "person_off"
        title: qsTr("Só a fila — sem agente")
        subtitle: qsTr("Transfere pra fila e tira o agente atual")
        onClicked: sheet.pick(sheet.teamName, 0, true)
    }
    Rectangle {
        visible: sheet.members.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        implicitHeight: 1
        color: QavTheme.softTile
    }
    Repeater {
        model: sheet.members
        onItemAdded: (index, item) => item.clicked.connect(() => sheet.pick(item.modelData.name, item.modelData.id, false))
        delegate: AgentRow {
            required property var modelData
            objectName: "memberRow_" + modelData.id
            name: modelData.name
            initial: modelData.initial
            online: modelData.online
        }
    }
}
