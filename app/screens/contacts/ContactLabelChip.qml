import QtQuick
import QtQuick.Controls
import QavVozu

// One chip of the contacts' label row: filled with the primary colour while selected, light
// otherwise. Reached with Tab; Space or Enter picks it as a click does.
AbstractButton {
    id: chip
    // The label's title, drawn as plain text.
    property string title
    property bool selected: false
    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    checkable: false
    Accessible.role: Accessible.Button
    Accessible.name: chip.title
    Accessible.checked: chip.selected
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? QavTheme.primary
             : Qt.alpha(QavTheme.primary, chip.down ? 0.22 : chip.hovered ? 0.16 : 0.10)
        border.width: chip.visualFocus ? 2 : 0
        border.color: chip.selected ? QavTheme.primaryDark : QavTheme.primary
    }
    contentItem: Label {
        text: chip.title
        color: chip.selected ? "white" : QavTheme.primaryDark
        font.bold: true
        font.pixelSize: Math.round(13 * QavVozuApp.textScale)
        elide: Text.ElideRight
    }
}
