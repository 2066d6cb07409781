import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A pill that can be pressed: filled in the palette's colour when `filled` (a chosen filter, a
// label the record carries), light otherwise; an optional icon before the text and an optional
// close mark after it. Space and Enter press it; Delete or Backspace press its close mark.
AbstractButton {
    id: chip
    property bool filled: false
    property string iconName
    property bool closable: false
    signal closeClicked()

    focusPolicy: Qt.StrongFocus
    leftPadding: iconName.length > 0 ? 10 : 14
    rightPadding: closable ? 6 : 14
    topPadding: 6
    bottomPadding: 6
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checked: filled
    Keys.onDeletePressed: if (chip.closable) chip.closeClicked()
    Keys.onBackPressed: if (chip.closable) chip.closeClicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.filled ? QavTheme.primary
                           : (chip.hovered ? Qt.alpha(QavTheme.primary, 0.16) : Qt.alpha(QavTheme.primary, 0.1))
        border.width: chip.visualFocus ? 2 : 0
        border.color: chip.filled ? QavTheme.ink : QavTheme.primaryDark
    }

    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        spacing: 6
        IconImage {
            visible: chip.iconName.length > 0
            source: visible ? Icons.url(chip.iconName) : ""
            color: chip.filled ? "white" : QavTheme.primaryDark
            sourceSize.width: 16
            sourceSize.height: 16
        }
        Label {
            text: chip.text
            color: chip.filled ? "white" : QavTheme.primaryDark
            font.bold: chip.filled
            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
            elide: Text.ElideRight
            Layout.maximumWidth: 240
        }
        AbstractButton {
            id: closeMark
            objectName: "chipClose"
            visible: chip.closable
            focusPolicy: Qt.NoFocus
            implicitWidth: 20
            implicitHeight: 20
            Accessible.name: qsTr("Remover %1").arg(chip.text)
            background: Rectangle {
                radius: 10
                color: closeMark.hovered ? Qt.alpha("white", 0.25) : "transparent"
            }
            contentItem: IconImage {
                source: Icons.url("close")
                color: chip.filled ? "white" : QavTheme.primaryDark
                sourceSize.width: 14
                sourceSize.height: 14
            }
            onClicked: chip.closeClicked()
        }
    }
    // qmllint enable deferred-property-id
}
