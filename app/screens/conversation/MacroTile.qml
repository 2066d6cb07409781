import QtQuick
import QtQuick.Controls.impl
import QavVozu

// A macro's square tile: its icon in white on the palette's gradient.
Rectangle {
    id: tile
    property string iconName: "auto_awesome"
    property int size: 44
    implicitWidth: size
    implicitHeight: size
    radius: Math.round(size * 0.27)
    gradient: Gradient {
        GradientStop { position: 0; color: QavTheme.primary }
        GradientStop { position: 1; color: QavTheme.primaryDark }
    }
    IconImage {
        anchors.centerIn: parent
        width: Math.round(tile.size * 0.5)
        height: width
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        source: Icons.url(tile.iconName)
        color: "white"
    }
}
