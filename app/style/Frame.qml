import QtQuick
import QtQuick.Templates as T
import QavVozu

// Card: white, no shadow, rounded corners.
T.Frame {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 16

    background: Rectangle {
        radius: QavTheme.scheme.cardRadius
        color: QavTheme.scheme.cardBackground
    }
}
