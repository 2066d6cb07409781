import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// The stored servers and their accounts. For now the frame with its empty state; the list,
// adding and removing arrive with the server screens.
Page {
    id: page
    objectName: "serversPage"
    background: Rectangle { color: QavColors.background }

    header: TopBar {
        title: QavVozuApp.title
        showLogo: true
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 120
            implicitHeight: 120
            radius: 60
            color: Qt.alpha(QavColors.primaryLight, 0.25)
            Image {
                anchors.centerIn: parent
                width: 72
                height: 72
                source: "qrc:/qt/qml/QavVozu/assets/images/qav_logo.png"
                sourceSize.width: 144
                sourceSize.height: 144
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Logotipo QAV VOZU")
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nenhum servidor cadastrado")
            font.pixelSize: Math.round(20 * QavVozuApp.textScale)
            font.bold: true
            color: "#1E1B2E"
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Adicione um servidor Chatwoot com URL e token para começar.")
            color: QavColors.grey
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "addServerButton"
            Layout.fillWidth: true
            Layout.topMargin: 28
            text: qsTr("Adicionar servidor")
            icon.source: "qrc:/qt/qml/QavVozu/assets/icons/plus.svg"
            // Connecting a server arrives with the add-server screen.
            enabled: false
        }
    }
}
