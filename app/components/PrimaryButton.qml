import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A full-width primary button whose label may wrap to two lines; `busy` swaps icon and label
// for a small white spinner and disables the button.
Button {
    id: control
    property bool busy: false
    enabled: !busy
    Layout.fillWidth: true
    leftPadding: 16
    rightPadding: 16

    contentItem: PrimaryButtonContent {
        button: control
        busy: control.busy
    }
}
