import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import QavVozu

// Filled primary button; `flat` gives the text-only variant.
T.Button {
    id: control
    readonly property var theme: QavTheme.scheme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    topPadding: flat ? 10 : theme.buttonVerticalPadding
    bottomPadding: flat ? 10 : theme.buttonVerticalPadding
    leftPadding: 24
    rightPadding: 24
    spacing: 8
    font.pixelSize: Math.round(theme.buttonTextSize * QavVozuApp.textScale)
    font.bold: true
    icon.width: 20
    icon.height: 20
    icon.color: flat ? theme.primary : theme.buttonForeground
    Accessible.name: text

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.flat ? QavTheme.primary : control.theme.buttonForeground
        opacity: control.enabled ? 1 : 0.75
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 48
        radius: control.theme.buttonRadius
        visible: !control.flat || control.down || control.hovered || control.visualFocus
        color: control.flat ? Qt.alpha(QavTheme.primary, control.down ? 0.16 : 0.08)
             : !control.enabled ? Qt.alpha(control.theme.buttonBackground, 0.45)
             : control.down ? Qt.darker(control.theme.buttonBackground, 1.15)
             : control.hovered ? Qt.lighter(control.theme.buttonBackground, 1.08)
             : control.theme.buttonBackground
        border.width: control.visualFocus ? 2 : 0
        border.color: QavTheme.primaryDark
        Behavior on color { ColorAnimation { duration: control.theme.animationMs } }
    }
}
