import QtQuick
import QtQuick.Templates as T

// Plain text by default: names, previews and messages come from the server, its customers and
// agents, and Qt's AutoText would draw any of them that looks like markup as markup (and fetch
// the pictures it names). Rich text is only for what the app builds itself from escaped parts.
T.Label {
    id: control
    color: control.palette.windowText
    linkColor: control.palette.link
    textFormat: Text.PlainText
}
