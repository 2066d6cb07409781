import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QavVozu

// An image at full size on black: the wheel or a pinch zooms, dragging pans. Saving keeps the
// viewer open.
Popup {
    id: viewer
    objectName: "imageViewer"
    property string url
    property AttachmentActions actions

    parent: Overlay.overlay
    modal: true
    focus: true
    x: 16
    y: 16
    width: parent ? parent.width - 32 : 400
    height: parent ? parent.height - 32 : 400
    padding: 0
    closePolicy: Popup.NoAutoClose
    onOpened: Navigator.popupOpened(viewer)
    onClosed: {
        Navigator.popupClosed(viewer);
        viewer.destroy();
    }

    background: Rectangle {
        color: "black"
        radius: 6
    }
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    Item {
        anchors.fill: parent
        clip: true

        Image {
            id: picture
            objectName: "viewerImage"
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: parent.width
            height: parent.height
            source: viewer.url
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            visible: status === Image.Ready
            transformOrigin: Item.Center

            function zoomBy(factor: real) {
                picture.scale = Math.max(1, Math.min(8, picture.scale * factor));
                if (picture.scale === 1) {
                    picture.x = (picture.parent.width - picture.width) / 2;
                    picture.y = (picture.parent.height - picture.height) / 2;
                }
            }

            DragHandler {
                enabled: picture.scale > 1
                cursorShape: Qt.ClosedHandCursor
            }
            PinchHandler {
                minimumScale: 1
                maximumScale: 8
                minimumRotation: 0
                maximumRotation: 0
            }
            WheelHandler {
                target: null
                onWheel: event => picture.zoomBy(event.angleDelta.y > 0 ? 1.2 : 1 / 1.2)
            }
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: picture.status === Image.Loading
            running: visible
        }
        Label {
            objectName: "viewerError"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: picture.status === Image.Error || picture.status === Image.Null
            text: qsTr("Não foi possível carregar a imagem")
            color: "white"
            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
        }

        Row {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            spacing: 4
            IconButton {
                objectName: "viewerSave"
                tip: qsTr("Salvar")
                tint: "white"
                icon.source: Icons.url("download")
                onClicked: {
                    if (viewer.actions)
                        viewer.actions.saveToDownloads(viewer.url);
                }
            }
            IconButton {
                objectName: "viewerClose"
                tip: qsTr("Fechar")
                tint: "white"
                icon.source: Icons.url("close")
                onClicked: viewer.close()
            }
        }
    }
}
