import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// What a macro will do, before it runs: its actions, "Cancelar" and "Executar". Anything but
// "Executar" sends nothing.
QavDialog {
    id: dialog
    objectName: "macroConfirm"
    property ConversationActions actions
    property int index: -1
    readonly property var card: actions ? actions.macroCard(index) : ({})

    width: Math.min(420, parent ? parent.width - 32 : 420)
    onOpened: runButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: dialog.destroy()

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            MacroTile {}
            Label {
                objectName: "macroConfirmName"
                Layout.fillWidth: true
                text: dialog.card.name ?? ""
                wrapMode: Text.Wrap
                font.bold: true
                font.pixelSize: Math.round(18 * QavVozuApp.textScale)
                color: QavTheme.ink
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Vai executar estas ações:")
            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
            color: QavTheme.grey
        }
        Repeater {
            model: dialog.card.actions ?? []
            delegate: RowLayout {
                id: actionRow
                required property string modelData
                Layout.fillWidth: true
                spacing: 10
                IconImage {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    sourceSize.width: 36
                    sourceSize.height: 36
                    source: Icons.url("check_circle")
                    color: QavTheme.success
                }
                Label {
                    Layout.fillWidth: true
                    text: actionRow.modelData
                    wrapMode: Text.Wrap
                    font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                    color: QavTheme.inkSoft
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 16
        topPadding: 4
        Button {
            objectName: "macroCancel"
            text: qsTr("Cancelar")
            flat: true
            // Enter presses the focused button as Space does.
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            id: runButton
            objectName: "macroRun"
            text: qsTr("Executar")
            icon.source: Icons.url("play_arrow")
            highlighted: true
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                const actions = dialog.actions;
                const index = dialog.index;
                dialog.close();
                if (actions)
                    actions.runMacro(index);
            }
        }
    }
}
