import QtQuick
import QavVozu

// "Adiar": the presets with the time each one returns at, computed when the sheet opens, and
// "Escolher data/hora".
ActionSheet {
    id: sheet
    objectName: "snoozeSheet"
    property ConversationActions actions
    readonly property var presets: actions ? actions.snoozeRows() : []

    signal pickRequested()

    title: qsTr("Adiar conversa (retorna automático)")
    firstFocus: rows.count > 0 ? rows.itemAt(0) : null

    Repeater {
        id: rows
        model: sheet.presets
        onItemAdded: (index, item) => item.clicked.connect(() => {
            const actions = sheet.actions;
            const time = item.modelData.time;
            sheet.close();
            if (time > 0)
                actions.snoozeUntil(time);
            else
                sheet.pickRequested();
        })
        delegate: SheetItem {
            required property var modelData
            required property int index
            objectName: "snoozePreset" + index
            iconName: modelData.icon
            title: modelData.label
            subtitle: modelData.subtitle
        }
    }
}
