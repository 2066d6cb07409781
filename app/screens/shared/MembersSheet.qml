import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// The agents of a team or an inbox: every agent of the account, ticked when a member. Nothing is
// sent unless "Salvar"; members the account's list does not show stay in the set.
ActionSheet {
    id: sheet
    objectName: "membersSheet"
    required property MembersEditor editor

    title: sheet.editor.title
    firstFocus: rows.count > 0 ? rows.itemAt(0) : null

    Label {
        objectName: "noAgents"
        visible: sheet.editor.agents.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.bottomMargin: 18
        leftPadding: 24
        rightPadding: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: qsTr("Nenhum agente nesta conta")
        color: QavTheme.grey
        font.pixelSize: Math.round(14 * QavVozuApp.textScale)
    }
    Repeater {
        id: rows
        model: sheet.editor.agents
        onItemAdded: (index, item) => {
            const row = item as CheckDelegate;
            const id = sheet.editor.agents[index].id;
            row.checked = sheet.editor.isSelected(id);
            row.toggled.connect(() => sheet.editor.toggle(id, row.checked));
        }
        delegate: CheckDelegate {
            id: agentRow
            required property var modelData
            objectName: "memberRow"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            leftPadding: 24
            rightPadding: 20
            topPadding: 8
            bottomPadding: 8
            text: agentRow.modelData.name
            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
            Accessible.name: agentRow.modelData.email.length > 0
                             ? agentRow.modelData.name + ", " + agentRow.modelData.email : agentRow.modelData.name
            contentItem: ColumnLayout {
                spacing: 1
                Label {
                    objectName: "memberName"
                    Layout.fillWidth: true
                    Layout.rightMargin: agentRow.indicator.width + 8
                    text: agentRow.text
                    font: agentRow.font
                    color: QavTheme.ink
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "memberEmail"
                    Layout.fillWidth: true
                    Layout.rightMargin: agentRow.indicator.width + 8
                    visible: text.length > 0
                    text: agentRow.modelData.email
                    font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
                    color: QavTheme.grey
                    elide: Text.ElideRight
                }
            }
        }
    }

    footer: PrimaryButton {
        id: saveButton
        objectName: "saveMembersButton"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.topMargin: 10
        text: qsTr("Salvar (%1 agentes)").arg(sheet.editor.count)
        onClicked: {
            const editor = sheet.editor;
            sheet.close();
            editor.save();
        }
    }
}
