import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// Every canned response of the account, searchable by code or content; picking one replaces
// the composer text.
QavDialog {
    id: dialog
    objectName: "cannedDialog"
    required property Composer composer
    signal picked()

    parent: Overlay.overlay
    title: qsTr("Respostas prontas (%1)").arg(dialog.composer.cannedCount)
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: parent ? parent.height * 0.82 : 520
    padding: 0
    topPadding: 8

    onAboutToShow: search.text = ""
    onOpened: search.forceActiveFocus()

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
            objectName: "cannedSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            placeholderText: qsTr("Buscar por código ou conteúdo…")
            Accessible.name: placeholderText
            Keys.onDownPressed: list.forceActiveFocus()
            // Enter takes the first match, so a code typed in full is enough.
            Keys.onReturnPressed: list.pickFirst()
            Keys.onEnterPressed: list.pickFirst()
        }

        Label {
            objectName: "noCannedFound"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: list.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nenhuma resposta encontrada")
            color: QavTheme.grey
        }

        CannedList {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: 12
            keyNavigationEnabled: true
            model: dialog.visible ? dialog.composer.cannedDialogMatches(search.text) : []
            Accessible.name: dialog.title
            onPicked: content => {
                dialog.close();
                dialog.composer.insertCanned(content);
                dialog.picked();
            }
        }
    }
}
