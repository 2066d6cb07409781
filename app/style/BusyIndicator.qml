import QtQuick
import QtQuick.Templates as T

// A spinner of the style's own in place of Basic's, which fades out over 250 ms whatever happens
// to its item: one hidden with its item (`visible: running`, as the app's spinners are) kept
// turning, and the window drew every frame of a fade nobody could see. This one stops the moment
// it is stopped or hidden.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6

    // Eight dots around, fainter behind the turn.
    contentItem: Item {
        implicitWidth: 48
        implicitHeight: 48
        visible: control.running
        opacity: control.running ? 1 : 0

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: control.running && control.visible
        }

        Dot { step: 0; color: control.palette.dark }
        Dot { step: 1; color: control.palette.dark }
        Dot { step: 2; color: control.palette.dark }
        Dot { step: 3; color: control.palette.dark }
        Dot { step: 4; color: control.palette.dark }
        Dot { step: 5; color: control.palette.dark }
        Dot { step: 6; color: control.palette.dark }
        Dot { step: 7; color: control.palette.dark }
    }

    component Dot: Rectangle {
        required property int step
        readonly property real side: parent ? Math.min(parent.width, parent.height) : 0
        readonly property real reach: (side - width) / 2
        width: side / 6
        height: width
        radius: width / 2
        x: (parent ? parent.width / 2 : 0) - width / 2 + reach * Math.sin(step * Math.PI / 4)
        y: (parent ? parent.height / 2 : 0) - height / 2 - reach * Math.cos(step * Math.PI / 4)
        opacity: 0.2 + 0.8 * step / 7
    }
}
