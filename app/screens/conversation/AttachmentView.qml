import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One attachment inside a bubble: an image, an audio row, or a file chip. An image that
// cannot be loaded turns into an inert "Imagem" chip.
Item {
    id: view
    // {fileType, url, extension, isImage, isAudio}
    property var attachment: ({})
    property color textColor: "#1E1B2E"
    // The bubble's fill, to round the image's corners against it.
    property color frameColor: "white"

    signal tapped()
    signal longPressed()
    signal openImage(string url)
    signal openFile(string url)

    readonly property string url: attachment.url ?? ""
    readonly property bool showImage: attachment.isImage === true && url.length > 0 && image.status !== Image.Error
    readonly property bool brokenImage: attachment.isImage === true && url.length > 0 && image.status === Image.Error
    readonly property bool showAudio: !attachment.isImage && attachment.isAudio === true && url.length > 0

    implicitWidth: showImage ? 200 : showAudio ? 220 : chip.implicitWidth
    implicitHeight: showImage ? image.height : showAudio ? audioRow.implicitHeight : chip.implicitHeight

    Image {
        id: image
        objectName: "attachmentImage"
        visible: view.showImage
        width: 200
        // The picture's own proportions once known, within sensible bounds.
        height: implicitWidth > 0 ? Math.max(90, Math.min(260, 200 * implicitHeight / implicitWidth)) : 150
        source: view.attachment.isImage === true ? view.url : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        sourceSize.width: 400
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
        // Exclusive, so the bubble's own handler does not also see the press and toggle twice.
        TapOrHold {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTap: view.openImage(view.url)
            onHold: view.longPressed()
        }
    }

    RowLayout {
        id: audioRow
        objectName: "audioRow"
        visible: view.showAudio
        width: parent.width
        spacing: 8
        IconImage {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            sourceSize.width: 60
            sourceSize.height: 60
            source: "qrc:/qt/qml/QavVozu/assets/icons/play_arrow.svg"
            color: Qt.alpha(view.textColor, 0.45)
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Reproduzir")
            Accessible.ignored: !view.showAudio
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 3
            radius: 1.5
            color: Qt.alpha(view.textColor, 0.3)
        }
        Item { Layout.preferredWidth: 4 }
    }

    FileChip {
        id: chip
        visible: !view.showImage && !view.showAudio
        label: view.brokenImage ? qsTr("Imagem") : qsTr("📎 Arquivo")
        tint: view.textColor
        inert: view.brokenImage
        onClicked: chip.inert ? view.tapped() : view.openFile(view.url)
        onPressAndHold: view.longPressed()
    }
}
