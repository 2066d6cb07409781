import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A screen's top bar: centred bold title in the theme's top-bar colours, optional logo.
ToolBar {
    id: bar
    property string title
    property bool showLogo: false
    default property alias trailing: trailingRow.data

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        Item { Layout.preferredWidth: trailingRow.implicitWidth }
        Item { Layout.fillWidth: true }
        Rectangle {
            visible: bar.showLogo
            implicitWidth: 32
            implicitHeight: 32
            radius: 8
            color: "white"
            Image {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: "qrc:/qt/qml/QavVozu/assets/images/qav_logo.png"
                sourceSize.width: 48
                sourceSize.height: 48
                smooth: true
            }
        }
        Label {
            text: bar.title
            color: QavTheme.scheme.topBarForeground
            font.pixelSize: Math.round(QavTheme.scheme.topBarTitleSize * QavVozuApp.textScale)
            font.bold: true
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: trailingRow
            Layout.fillWidth: false
        }
    }
}
