import QtQuick
import QtQuick.Controls
import QavVozu

// A transient message bar: the text on a coloured strip that fades out after a moment. A new
// message replaces the one shown and restarts the time.
Rectangle {
    id: toast
    objectName: "toast"
    property string text
    property color defaultColor: QavTheme.error
    property int duration: 2500

    function show(message: string, fill: color) {
        toast.text = message;
        toast.color = fill;
        toast.shown = true;
        hideTimer.restart();
    }

    property bool shown: false
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180 } }
    color: defaultColor
    radius: 10
    implicitWidth: Math.min(label.implicitWidth + 32, parent ? parent.width - 32 : 480)
    implicitHeight: label.implicitHeight + 22
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Label {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: toast.text
        color: "white"
        font.pixelSize: Math.round(14 * QavVozuApp.textScale)
    }

    Timer {
        id: hideTimer
        interval: toast.duration
        onTriggered: toast.shown = false
    }
}
