import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// "Marcadores da conversa": the account's labels, ticked when the conversation has them.
// Nothing is sent unless "Salvar"; labels the account no longer has stay in the selection.
ActionSheet {
    id: sheet
    objectName: "labelsSheet"
    property ConversationActions actions
    property var labels: []
    property var selected: []

    title: qsTr("Marcadores da conversa")
    firstFocus: rows.count > 0 ? rows.itemAt(0) : null

    function toggle(label: string, on: bool) {
        const next = sheet.selected.filter(l => l !== label);
        if (on)
            next.push(label);
        sheet.selected = next;
    }

    Label {
        objectName: "noLabels"
        visible: !sheet.loading && sheet.labels.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.bottomMargin: 18
        leftPadding: 24
        rightPadding: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: qsTr("Nenhum marcador nesta conta")
        color: QavTheme.grey
        font.pixelSize: Math.round(14 * QavVozuApp.textScale)
    }
    Repeater {
        id: rows
        model: sheet.labels
        onItemAdded: (index, item) => {
            const row = item as CheckDelegate;
            row.checked = sheet.selected.indexOf(row.text) >= 0;
            row.toggled.connect(() => sheet.toggle(row.text, row.checked));
        }
        delegate: CheckDelegate {
            id: labelRow
            required property string modelData
            objectName: "labelRow_" + modelData
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            leftPadding: 24
            rightPadding: 20
            text: modelData
            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
            contentItem: RowLayout {
                spacing: 14
                IconImage {
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    sourceSize.width: 40
                    sourceSize.height: 40
                    source: Icons.url("label")
                    color: QavTheme.primary
                }
                Label {
                    Layout.fillWidth: true
                    Layout.rightMargin: labelRow.indicator.width + 8
                    text: labelRow.text
                    font: labelRow.font
                    color: QavTheme.ink
                    elide: Text.ElideRight
                }
            }
        }
    }

    footer: PrimaryButton {
        id: saveButton
        objectName: "saveLabelsButton"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.topMargin: 10
        text: qsTr("Salvar (%1)").arg(sheet.selected.length)
        // Before the conversation's labels are known, saving would clear them.
        enabled: !sheet.loading
        onClicked: {
            const actions = sheet.actions;
            const selection = sheet.selected;
            sheet.close();
            actions.saveLabels(selection);
        }
    }
}
