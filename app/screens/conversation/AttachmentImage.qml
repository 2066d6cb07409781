import QtQuick
import QavVozu

// An image attachment inside a bubble, 200 wide with the picture's proportions. The bubble
// draws file chips and audio rows itself, and takes the taps and the tint shown while loading;
// a picture needs a real image item to load.
Image {
    id: image
    objectName: "attachmentImage"
    property string url
    property color textColor: QavTheme.ink
    // The bubble's fill, to round the image's corners against it.
    property color frameColor: "white"

    // The picture cannot be loaded: the bubble shows an inert "Imagem" chip instead.
    signal broken()

    width: 200
    // The picture's own proportions once known, within sensible bounds.
    height: implicitWidth > 0 ? Math.max(90, Math.min(260, 200 * implicitHeight / implicitWidth)) : 150
    source: image.url
    fillMode: Image.PreserveAspectCrop
    asynchronous: true
    cache: true
    sourceSize.width: 400
    onStatusChanged: {
        if (image.status === Image.Error)
            image.broken();
    }
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Imagem")

    // Rounded corners without an effect: a frame in the bubble's colour hides the corners.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 14
        color: "transparent"
        border.width: 4
        border.color: image.frameColor
    }
}
