import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// Stands in for a screen this version does not have yet: says so under the screen's title and
// leads back (the back button, or Escape through the navigator).
Page {
    id: page
    objectName: "unavailablePage"
    // `title`: the title of the screen the agent asked for.
    background: Rectangle { color: QavTheme.background }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            IconButton {
                objectName: "backButton"
                tip: qsTr("Voltar")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("arrow_back")
                onClicked: Navigator.closeTopmost()
            }
            Label {
                objectName: "unavailableTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: page.title
                color: QavTheme.scheme.topBarForeground
                font.bold: true
                font.pixelSize: Math.round(QavTheme.scheme.topBarTitleSize * QavVozuApp.textScale)
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 96
            implicitHeight: 96
            radius: 28
            color: Qt.alpha(QavTheme.primary, 0.12)
            IconImage {
                anchors.centerIn: parent
                width: 48
                height: 48
                sourceSize.width: 96
                sourceSize.height: 96
                color: QavTheme.primary
                source: Icons.url("construction")
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 10
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Ainda não disponível")
            font.bold: true
            font.pixelSize: Math.round(18 * QavVozuApp.textScale)
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "unavailableText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Esta tela ainda não está disponível nesta versão do QAV VOZU.")
            color: QavTheme.grey
            wrapMode: Text.WordWrap
        }
    }
}
