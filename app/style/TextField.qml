import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import QavVozu

// Filled white field with a floating label (placeholderText) that rises when it has content
// or focus, and an optional leading icon (`icon.source`).
T.TextField {
    id: control
    readonly property var theme: QavTheme.scheme
    property alias iconSource: leadingIcon.source
    readonly property bool floated: activeFocus || length > 0 || preeditText.length > 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, 200)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: theme.fieldPadding
    topPadding: placeholderText.length > 0 ? theme.fieldPadding + 8 : theme.fieldPadding
    bottomPadding: placeholderText.length > 0 ? theme.fieldPadding - 4 : theme.fieldPadding
    leftPadding: theme.fieldPadding + (leadingIcon.visible ? 32 : 0)
    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
    color: QavTheme.ink
    selectionColor: Qt.alpha(QavTheme.primary, 0.35)
    selectedTextColor: color
    placeholderTextColor: theme.fieldLabel
    verticalAlignment: TextInput.AlignVCenter
    Accessible.name: placeholderText

    IconImage {
        id: leadingIcon
        visible: status !== Image.Null
        x: control.theme.fieldPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        sourceSize.width: 20
        sourceSize.height: 20
        color: control.theme.fieldIcon
    }

    Text {
        id: label
        text: control.placeholderText
        textFormat: Text.PlainText
        color: control.activeFocus ? control.theme.fieldBorderFocused : control.theme.fieldLabel
        x: control.leftPadding
        y: control.floated ? 6 : (control.height - height) / 2
        font.pixelSize: control.floated ? Math.round(12 * QavVozuApp.textScale) : control.font.pixelSize
        elide: Text.ElideRight
        width: control.width - control.leftPadding - control.rightPadding
        Behavior on y { NumberAnimation { duration: 120 } }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 56
        radius: control.theme.fieldRadius
        color: control.theme.fieldFill
        border.width: control.activeFocus ? control.theme.fieldBorderFocusedWidth : control.theme.fieldBorderWidth
        border.color: !control.enabled ? control.theme.fieldBorderDisabled
                    : control.activeFocus ? control.theme.fieldBorderFocused : control.theme.fieldBorder
        Behavior on border.color { ColorAnimation { duration: control.theme.animationMs } }
    }
}
