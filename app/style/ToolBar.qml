import QtQuick
import QtQuick.Templates as T
import QavVozu

// Top bar: primary background, white content, no shadow.
T.ToolBar {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    palette.buttonText: QavTheme.scheme.topBarForeground
    palette.windowText: QavTheme.scheme.topBarForeground

    background: Rectangle {
        implicitHeight: 60
        color: QavTheme.scheme.topBarBackground
        Behavior on color { ColorAnimation { duration: QavTheme.scheme.animationMs } }
    }
}
