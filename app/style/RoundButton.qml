import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import QavVozu

// Floating button: primary background, white foreground. `flat` leaves only the icon.
T.RoundButton {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 14
    icon.width: 24
    icon.height: 24
    icon.color: flat ? QavTheme.primary : QavTheme.scheme.fabForeground
    Accessible.name: text

    contentItem: IconLabel {
        spacing: control.spacing
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.icon.color
    }

    background: Rectangle {
        implicitWidth: 56
        implicitHeight: 56
        radius: control.radius > 0 ? control.radius : width / 2
        color: control.flat ? "transparent"
             : control.down ? Qt.darker(QavTheme.scheme.fabBackground, 1.15) : QavTheme.scheme.fabBackground
        Behavior on color { ColorAnimation { duration: QavTheme.scheme.animationMs } }
    }
}
