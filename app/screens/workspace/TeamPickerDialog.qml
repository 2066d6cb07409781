import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The team filter picker: search by name, "Sem fila" and "Todas as filas", then the teams.
QavDialog {
    id: dialog
    objectName: "teamPicker"
    required property ConversationsScreen screen
    title: qsTr("Selecionar fila")
    width: Math.min(420, parent ? parent.width - 32 : 420)
    height: Math.min(520, parent ? parent.height - 32 : 520)
    padding: 0
    topPadding: 8

    onAboutToShow: search.text = ""
    onOpened: search.forceActiveFocus()

    TeamPickerModel {
        id: options
        teams: dialog.screen.tabs.teams
        query: search.text
        current: dialog.screen.tabs.teamFilterValue
    }

    IconButton {
        parent: dialog.header
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 12
        tip: qsTr("Fechar")
        icon.source: Icons.url("close")
        onClicked: dialog.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        TextField {
            id: search
            objectName: "teamSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            placeholderText: qsTr("Buscar fila pelo nome…")
            Accessible.name: placeholderText
        }

        Label {
            objectName: "noTeamFound"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: options.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nenhuma fila encontrada")
            color: QavTheme.grey
        }

        PickerList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: options
            onPicked: value => {
                dialog.close();
                dialog.screen.tabs.pickTeamFilter(value);
            }
            delegate: ItemDelegate {
                id: option
                objectName: "teamOption"
                required property var value
                required property string label
                required property string iconName
                required property bool current
                width: ListView.view.width
                leftPadding: 20
                rightPadding: 20
                text: label
                Accessible.name: label
                contentItem: RowLayout {
                    spacing: 14
                    IconImage {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize.width: 44
                        sourceSize.height: 44
                        color: option.current ? QavTheme.primary : QavTheme.grey
                        source: Icons.url(option.iconName)
                    }
                    Label {
                        Layout.fillWidth: true
                        text: option.label
                        font.bold: option.current
                        elide: Text.ElideRight
                        color: QavTheme.ink
                    }
                    IconImage {
                        visible: option.current
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        sourceSize.width: 40
                        sourceSize.height: 40
                        color: QavTheme.primary
                        source: Icons.url("check")
                    }
                }
                onClicked: (option.ListView.view as PickerList).picked(option.value)
            }
        }
    }
}
