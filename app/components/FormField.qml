import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QavVozu

// A form text field with a leading icon and an example (`hint`) that shows in the empty field
// once its label has risen.
TextField {
    id: field
    property url leadingIcon
    property string hint

    leftPadding: QavTheme.scheme.fieldPadding + (String(leadingIcon).length > 0 ? 32 : 0)

    IconImage {
        visible: String(field.leadingIcon).length > 0
        source: field.leadingIcon
        x: QavTheme.scheme.fieldPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        sourceSize.width: 20
        sourceSize.height: 20
        color: field.activeFocus ? QavTheme.scheme.fieldBorderFocused : QavTheme.scheme.fieldIcon
    }

    Text {
        visible: field.length === 0 && field.activeFocus && field.preeditText.length === 0
        text: field.hint
        textFormat: Text.PlainText
        color: Qt.alpha(QavTheme.scheme.fieldLabel, 0.7)
        x: field.leftPadding
        y: field.topPadding + (field.height - field.topPadding - field.bottomPadding - height) / 2
        font: field.font
        elide: Text.ElideRight
        width: field.width - field.leftPadding - field.rightPadding
    }
}
