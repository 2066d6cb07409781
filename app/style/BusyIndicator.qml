import QtQuick
import QtQuick.Controls.Basic.impl
import QtQuick.Templates as T

// The Basic spinner without its 250 ms fade-out, which kept the spinner turning and the window
// drawing frames after the spinner was hidden with its item (`visible: running`, as the app's
// spinners are): nothing of it could be seen, yet every frame of the fade was drawn.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6

    contentItem: BusyIndicatorImpl {
        implicitWidth: 48
        implicitHeight: 48

        pen: control.palette.dark
        fill: control.palette.dark

        running: control.running
        // At 0 the spinner hides itself and stops.
        opacity: control.running ? 1 : 0
    }
}
