import QtQuick
import QavVozu

// "Mudar status": one row per status, its icon in the status's colour on a tint of it.
ActionSheet {
    id: sheet
    objectName: "statusSheet"
    property ConversationActions actions

    title: qsTr("Mudar status da conversa")
    firstFocus: rows.count > 0 ? rows.itemAt(0) : null

    Repeater {
        id: rows
        model: sheet.actions ? sheet.actions.statusOptions : []
        onItemAdded: (index, item) => item.clicked.connect(() => {
            const actions = sheet.actions;
            const status = item.modelData.status;
            sheet.close();
            actions.setStatus(status);
        })
        delegate: SheetItem {
            required property var modelData
            objectName: "status_" + modelData.status
            iconName: modelData.icon
            title: modelData.label
            tint: QavTheme.statusColor(modelData.status)
            tintStrength: 0.15
        }
    }
}
