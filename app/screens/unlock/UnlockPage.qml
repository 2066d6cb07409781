import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// Shown instead of the first screen until the agent passes the biometric check.
Item {
    id: page
    objectName: "unlockPage"
    signal unlockRequested

    DiagonalGradient {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 112
            implicitHeight: 112
            radius: 28
            color: "white"
            Image {
                anchors.centerIn: parent
                width: 80
                height: 80
                source: "qrc:/qt/qml/QavVozu/assets/images/qav_logo.png"
                sourceSize.width: 160
                sourceSize.height: 160
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Logotipo QAV VOZU")
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            text: qsTr("Vozu QAV")
            color: "white"
            font.pixelSize: Math.round(28 * QavVozuApp.textScale)
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: qsTr("App bloqueado")
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
        }
        RoundButton {
            id: unlockButton
            objectName: "unlockButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
            implicitWidth: 96
            implicitHeight: 96
            focus: true
            flat: true
            icon.source: Icons.url("fingerprint")
            icon.width: 52
            icon.height: 52
            icon.color: "white"
            Accessible.name: qsTr("Toque para desbloquear")
            background: Rectangle {
                radius: width / 2
                color: Qt.rgba(1, 1, 1, unlockButton.down ? 0.3 : unlockButton.hovered ? 0.24 : 0.18)
                border.color: Qt.rgba(1, 1, 1, unlockButton.activeFocus ? 0.9 : 0.35)
                border.width: unlockButton.activeFocus ? 2 : 1
            }
            onClicked: page.unlockRequested()
            Keys.onReturnPressed: page.unlockRequested()
            Keys.onEnterPressed: page.unlockRequested()
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: qsTr("Toque para desbloquear")
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: Math.round(14 * QavVozuApp.textScale)
        }
    }
}
