import QtQuick
import QtQuick.Controls
import QavVozu

// A person's round avatar: the picture when there is one, over the initial, which shows while
// it loads or when it fails; a green dot at the lower right while the person is online.
// `source` must already have passed safeRemoteUrl (the list models hand over "" otherwise).
Item {
    id: avatar
    property string initial
    property string source
    property bool online: false
    property int size: 40
    // The dot's ring: the colour behind the avatar, so the dot reads apart from the picture.
    property color dotRing: "white"

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: QavTheme.primaryLight
        clip: true
        Label {
            objectName: "avatarInitial"
            anchors.centerIn: parent
            text: avatar.initial
            color: "white"
            font.bold: true
            font.pixelSize: Math.round(avatar.size * 0.4 * QavVozuApp.textScale)
        }
        Image {
            anchors.fill: parent
            visible: avatar.source.length > 0
            source: avatar.source
            sourceSize.width: avatar.size * 2
            sourceSize.height: avatar.size * 2
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }
    Rectangle {
        objectName: "onlineDot"
        visible: avatar.online
        width: Math.round(avatar.size * 0.3)
        height: width
        radius: width / 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: QavTheme.success
        border.width: 2
        border.color: avatar.dotRing
    }
}
