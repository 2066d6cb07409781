import QtQuick
import QavVozu

// "Transferir conversa": the filas, each opening its own sheet, then the agents, online first.
ActionSheet {
    id: sheet
    objectName: "transferSheet"
    property ConversationActions actions
    property var teams: []
    property var agents: []

    title: qsTr("Transferir conversa")
    firstFocus: teamRows.count > 0 ? teamRows.itemAt(0) : agentRows.count > 0 ? agentRows.itemAt(0) : null

    SheetHeading {
        visible: sheet.teams.length > 0
        text: qsTr("FILAS")
    }
    Repeater {
        id: teamRows
        model: sheet.teams
        onItemAdded: (index, item) => item.clicked.connect(() => {
            const actions = sheet.actions;
            const team = item.modelData;
            sheet.close();
            actions.openFila(team.id, team.name);
        })
        delegate: SheetItem {
            required property var modelData
            objectName: "teamRow_" + modelData.id
            iconName: "group"
            title: modelData.name
            strong: true
            subtitle: qsTr("Toque para ver agentes da fila")
            chevron: true
        }
    }
    SheetHeading {
        visible: !sheet.loading
        text: qsTr("AGENTES")
    }
    Repeater {
        id: agentRows
        model: sheet.agents
        onItemAdded: (index, item) => item.clicked.connect(() => {
            const actions = sheet.actions;
            const agent = item.modelData;
            sheet.close();
            actions.transfer(agent.name, agent.id, false, 0);
        })
        delegate: AgentRow {
            required property var modelData
            objectName: "agentRow_" + modelData.id
            name: modelData.name
            initial: modelData.initial
            online: modelData.online
        }
    }
}
