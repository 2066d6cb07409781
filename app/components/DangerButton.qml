import QtQuick
import QtQuick.Controls
import QavVozu

// The button of a dialog that goes on with something the agent may regret: red, so it is never
// taken for the ordinary choice.
Button {
    id: button
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 44
        radius: QavTheme.scheme.buttonRadius
        color: button.down ? Qt.darker(QavTheme.error, 1.15)
             : button.hovered ? Qt.lighter(QavTheme.error, 1.08) : QavTheme.error
        border.width: button.visualFocus ? 2 : 0
        border.color: Qt.darker(QavTheme.error, 1.3)
    }
}
