import QtQuick
import QtQuick.Controls
import QavVozu

// The text field of a notes composer: grows from one line to `maxLines`, then scrolls. Enter
// breaks the line, as notes are often several; Ctrl+Enter sends.
Rectangle {
    id: box
    property alias text: field.text
    property alias hint: field.placeholderText
    property alias field: field
    property int maxLines: 4
    signal submitted()

    readonly property real maxHeight: maxLines * metrics.lineSpacing + field.topPadding + field.bottomPadding
    implicitHeight: Math.max(44, Math.min(field.implicitHeight, maxHeight))
    radius: 14
    color: QavTheme.scheme.fieldFill
    border.width: field.activeFocus ? 2 : 1
    border.color: field.activeFocus ? QavTheme.scheme.fieldBorderFocused : QavTheme.scheme.fieldBorder

    FontMetrics {
        id: metrics
        font: field.font
    }

    ScrollView {
        anchors.fill: parent
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        TextArea {
            id: field
            objectName: "noteField"
            color: QavTheme.ink
            placeholderTextColor: QavTheme.inkHint
            selectionColor: Qt.alpha(QavTheme.primary, 0.35)
            selectedTextColor: color
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            leftPadding: 14
            rightPadding: 10
            topPadding: 11
            bottomPadding: 11
            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
            background: null
            Accessible.name: placeholderText
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && (event.modifiers & Qt.ControlModifier)) {
                    event.accepted = true;
                    box.submitted();
                }
            }
        }
    }

    // After a pause in typing the caret holds still, so an idle window draws nothing.
    CaretRest {
        target: field
    }
}
