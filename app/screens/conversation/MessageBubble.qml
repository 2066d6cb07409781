import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One message of the timeline: an activity line as a centred grey pill, any other message as a
// bubble on its side with its attachments, its text as one selectable rich-text block, its time
// and, for the agent's own messages, the delivery mark.
Item {
    id: bubble
    objectName: "messageBubble"

    required property var messageId
    required property int messageType
    required property bool isPrivate
    required property string richText
    required property string text
    required property string time
    required property string status
    required property var attachments

    property real maxBubbleWidth: 620
    property bool selected: false
    property bool selecting: false
    property bool chatDark: false

    signal tapped(var id)
    signal longPressed(var id)
    signal linkActivated(string link)
    signal imageRequested(string url)
    signal fileRequested(string url)
    signal resendRequested(var id)

    readonly property bool activity: messageType === 2
    readonly property bool outgoing: messageType === 1
    readonly property bool ownMark: outgoing && !isPrivate
    readonly property color fillColor: isPrivate ? (chatDark ? "#3A3A1E" : "#FEF9C3")
                                                 : outgoing ? QavColors.primary
                                                            : (chatDark ? "#1F2C34" : "white")
    readonly property color textColor: ownMark ? "white" : (chatDark ? "#E9EDEF" : "#1E1B2E")
    readonly property color timeColor: ownMark ? Qt.rgba(1, 1, 1, 0.7) : "#94A3B8"
    readonly property bool failedPlaceholder: messageId < 0 && status === "failed"

    implicitHeight: activity ? pill.height + 10 : body.height + 6
    Accessible.role: Accessible.ListItem
    Accessible.name: bubble.text

    Rectangle {
        anchors.fill: parent
        visible: bubble.selected
        color: Qt.alpha(QavColors.primary, 0.16)
    }

    // ---- activity line ----
    Rectangle {
        id: pill
        visible: bubble.activity
        anchors.centerIn: parent
        width: Math.min(pillLabel.implicitWidth + 24, bubble.width - 48)
        height: pillLabel.implicitHeight + 10
        radius: 12
        color: bubble.chatDark ? "#1D2A32" : "#F0EDF5"
        Label {
            id: pillLabel
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: bubble.text
            color: "#94A3B8"
            font.pixelSize: Math.round(11.5 * QavVozuApp.textScale)
        }
    }

    // ---- bubble ----
    TapOrHold {
        enabled: !bubble.activity
        onTap: bubble.tapped(bubble.messageId)
        onHold: bubble.longPressed(bubble.messageId)
    }

    Item {
        id: body
        visible: !bubble.activity
        y: 3
        x: bubble.outgoing ? bubble.width - width - 14 : 14
        width: Math.min(bubble.maxBubbleWidth, Math.max(content.implicitWidth, 64) + 24)
        height: content.implicitHeight + 16

        // A faint shadow under the other side's bubbles.
        Rectangle {
            visible: !bubble.outgoing
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: 16
            color: Qt.rgba(0, 0, 0, bubble.chatDark ? 0.18 : 0.05)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: bubble.fillColor
        }
        // The lower corner on the message's own side stays nearly square.
        Rectangle {
            width: 16
            height: 16
            anchors.bottom: parent.bottom
            anchors.left: bubble.outgoing ? undefined : parent.left
            anchors.right: bubble.outgoing ? parent.right : undefined
            radius: 4
            color: bubble.fillColor
        }

        ColumnLayout {
            id: content
            x: 12
            y: 8
            width: body.width - 24
            spacing: 6

            AttachmentList {
                visible: bubble.attachments.length > 0
                attachments: bubble.attachments
                textColor: bubble.textColor
                frameColor: bubble.fillColor
                onTapped: bubble.tapped(bubble.messageId)
                onLongPressed: bubble.longPressed(bubble.messageId)
                onOpenImage: url => bubble.selecting ? bubble.tapped(bubble.messageId) : bubble.imageRequested(url)
                onOpenFile: url => bubble.selecting ? bubble.tapped(bubble.messageId) : bubble.fileRequested(url)
            }

            TextEdit {
                id: textBlock
                objectName: "messageText"
                visible: bubble.text.length > 0
                Layout.fillWidth: true
                Layout.maximumWidth: bubble.maxBubbleWidth - 24
                // As wide as the text needs, up to the bubble's limit.
                Layout.preferredWidth: Math.min(implicitWidthProbe.implicitWidth + 2,
                                                bubble.maxBubbleWidth - 24)
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.RichText
                // The renderer's blue links vanish on the agent's own filled bubbles: white there.
                text: bubble.ownMark ? bubble.richText.replace(/color:#2563eb/gi, "color:#FFFFFF") : bubble.richText
                color: bubble.textColor
                selectionColor: Qt.alpha(bubble.ownMark ? "white" : QavColors.primary, 0.35)
                selectedTextColor: bubble.textColor
                font.pixelSize: Math.round(14.5 * QavVozuApp.textScale)
                onLinkActivated: link => bubble.linkActivated(link)
                Accessible.role: Accessible.StaticText
                Accessible.name: bubble.text
                HoverHandler {
                    cursorShape: textBlock.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
                TapOrHold {
                    onTap: bubble.tapped(bubble.messageId)
                    onHold: bubble.longPressed(bubble.messageId)
                }
                // The natural width of the text on one line, to size the bubble to short messages.
                Text {
                    id: implicitWidthProbe
                    visible: false
                    textFormat: Text.RichText
                    text: bubble.richText
                    font: textBlock.font
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 4
                Label {
                    objectName: "messageTime"
                    visible: bubble.time.length > 0
                    text: bubble.time
                    color: bubble.timeColor
                    font.pixelSize: Math.round(10 * QavVozuApp.textScale)
                }
                IconImage {
                    objectName: "deliveryMark"
                    visible: bubble.ownMark
                    Layout.preferredWidth: 15
                    Layout.preferredHeight: 15
                    sourceSize.width: 30
                    sourceSize.height: 30
                    source: {
                        const base = "qrc:/qt/qml/QavVozu/assets/icons/";
                        switch (bubble.status) {
                        case "failed": return base + "error_outline.svg";
                        case "read":
                        case "delivered": return base + "done_all.svg";
                        case "progress":
                        case "sending": return base + "schedule.svg";
                        default: return base + "check.svg";
                        }
                    }
                    color: bubble.status === "failed" ? "#FFD2D2"
                                                      : bubble.status === "read" ? "#7FD1FF"
                                                                                 : Qt.rgba(1, 1, 1, 0.7)
                }
                Label {
                    id: resend
                    objectName: "resendButton"
                    visible: bubble.ownMark && bubble.failedPlaceholder
                    text: qsTr("Reenviar")
                    color: "white"
                    font.pixelSize: Math.round(11 * QavVozuApp.textScale)
                    font.bold: true
                    font.underline: resendHover.hovered
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: bubble.resendRequested(bubble.messageId)
                    HoverHandler {
                        id: resendHover
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: bubble.resendRequested(bubble.messageId)
                    }
                }
            }
        }
    }
}
