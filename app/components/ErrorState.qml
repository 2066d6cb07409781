import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A screen's centred failure: an icon, what failed, why (small, in red) and the way out.
// Buttons go in as children, below the texts.
ColumnLayout {
    id: state
    property string title
    property string detail
    property color titleColor: QavTheme.ink
    property color iconColor: QavTheme.grey
    // Names the reason's label, so each screen's tests find it under their own name.
    property string detailObjectName: "errorDetail"
    default property alias actions: buttons.data

    spacing: 10
    IconImage {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 56
        Layout.preferredHeight: 56
        sourceSize.width: 112
        sourceSize.height: 112
        source: Icons.url("cloud_off")
        color: state.iconColor
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: state.title
        color: state.titleColor
        font.bold: true
        font.pixelSize: Math.round(16 * QavVozuApp.textScale)
    }
    Label {
        objectName: state.detailObjectName
        Layout.fillWidth: true
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: state.detail
        color: QavTheme.error
        font.pixelSize: Math.round(12 * QavVozuApp.textScale)
    }
    ColumnLayout {
        id: buttons
        // As wide as the widest button, even when the buttons share that width.
        Layout.fillWidth: false
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        spacing: 8
    }
}
