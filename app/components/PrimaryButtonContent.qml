import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The inside of a PrimaryButton: icon and wrapping label centred together, or the spinner.
Item {
    id: content
    required property Button button
    property bool busy: false

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, spinner.implicitHeight)

    RowLayout {
        id: row
        visible: !content.busy
        anchors.centerIn: parent
        width: Math.min(implicitWidth, content.width)
        spacing: content.button.spacing
        IconImage {
            visible: String(content.button.icon.source).length > 0
            source: content.button.icon.source
            color: QavTheme.scheme.buttonForeground
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            sourceSize.width: 20
            sourceSize.height: 20
        }
        Label {
            Layout.fillWidth: true
            text: content.button.text
            font: content.button.font
            color: QavTheme.scheme.buttonForeground
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
    BusyIndicator {
        id: spinner
        anchors.centerIn: parent
        visible: content.busy
        running: content.busy
        implicitWidth: 24
        implicitHeight: 24
        palette.dark: "white"
        Accessible.name: qsTr("Carregando")
    }
}
