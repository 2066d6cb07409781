import QtQuick
import QavVozu

// The attachments of one bubble, top to bottom in the message's order.
Column {
    id: list
    property var attachments: []
    property color textColor: "#1E1B2E"
    property color frameColor: "white"

    signal tapped()
    signal longPressed()
    signal openImage(string url)
    signal openFile(string url)

    spacing: 6

    Repeater {
        model: list.attachments
        delegate: AttachmentView {
            id: attachmentDelegate
            required property var modelData
            readonly property AttachmentList owner: attachmentDelegate.parent as AttachmentList
            attachment: attachmentDelegate.modelData
            textColor: attachmentDelegate.owner ? attachmentDelegate.owner.textColor : "#1E1B2E"
            frameColor: attachmentDelegate.owner ? attachmentDelegate.owner.frameColor : "white"
            onTapped: attachmentDelegate.owner.tapped()
            onLongPressed: attachmentDelegate.owner.longPressed()
            onOpenImage: url => attachmentDelegate.owner.openImage(url)
            onOpenFile: url => attachmentDelegate.owner.openFile(url)
        }
    }
}
