import QtQuick
import QavVozu

// One message of the timeline. The drawing, the text selection and the taps live in
// MessageBubbleItem; the model hands it the whole record in one role.
MessageBubbleItem {
    id: bubble
    objectName: "messageBubble"
    required message
}
