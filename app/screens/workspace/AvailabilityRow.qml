import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One row of the availability sheet: the value's dot, its label, a check when it is current.
ItemDelegate {
    id: row
    objectName: "availabilityOption"
    // {value, label, color}
    required property var option
    required property bool current
    leftPadding: 24
    rightPadding: 24
    topPadding: 12
    bottomPadding: 12
    text: row.option.label
    Accessible.name: row.option.label
    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            implicitWidth: 14
            implicitHeight: 14
            radius: 7
            color: row.option.color
        }
        Label {
            Layout.fillWidth: true
            text: row.option.label
            font.bold: row.current
            color: QavTheme.ink
        }
        IconImage {
            visible: row.current
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            sourceSize.width: 44
            sourceSize.height: 44
            color: QavTheme.primary
            source: Icons.url("check")
        }
    }
}
