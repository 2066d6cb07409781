import QtQuick
import QavVozu

// An image attachment inside a bubble, 200 wide with the picture's proportions. The bubble
// draws file chips and audio rows itself; a picture needs a real image item to load.
Item {
    id: view
    property string url
    property color textColor: "#1E1B2E"
    // The bubble's fill, to round the image's corners against it.
    property color frameColor: "white"

    signal openImage(string url)
    signal longPressed()
    // The picture cannot be loaded: the bubble shows an inert "Imagem" chip instead.
    signal broken()

    implicitWidth: 200
    implicitHeight: image.height

    Image {
        id: image
        objectName: "attachmentImage"
        width: 200
        // The picture's own proportions once known, within sensible bounds.
        height: implicitWidth > 0 ? Math.max(90, Math.min(260, 200 * implicitHeight / implicitWidth)) : 150
        source: view.url
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        sourceSize.width: 400
        onStatusChanged: {
            if (image.status === Image.Error)
                view.broken();
        }
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Imagem")

        Rectangle {
            anchors.fill: parent
            visible: image.status === Image.Loading
            color: Qt.alpha(view.textColor, 0.08)
        }
        // Rounded corners without an effect: a frame in the bubble's colour hides the corners.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 14
            color: "transparent"
            border.width: 4
            border.color: view.frameColor
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        // Exclusive, so the bubble's own press handling does not also see the press.
        TapOrHold {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTap: view.openImage(view.url)
            onHold: view.longPressed()
        }
    }
}
