import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A row of a sheet: a round tinted icon and a title, with an optional grey line under it.
ItemDelegate {
    id: item
    property string iconName
    property string title
    property string subtitle
    property color tint: QavTheme.primary
    property real tintStrength: 0.12
    property color subtitleColor: QavTheme.grey
    property bool chevron: false
    property bool strong: false

    Layout.fillWidth: true
    // Delegates take no focus by default; in a sheet the keyboard walks the rows.
    focusPolicy: Qt.StrongFocus
    leftPadding: 24
    rightPadding: 24
    topPadding: 10
    bottomPadding: 10
    text: title
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title

    background: Rectangle {
        color: item.down ? Qt.alpha(QavTheme.primary, 0.16)
             : item.hovered || item.visualFocus ? Qt.alpha(QavTheme.primary, 0.08) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 16
        opacity: item.enabled ? 1 : 0.5
        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: Qt.alpha(item.tint, item.tintStrength)
            IconImage {
                anchors.centerIn: parent
                width: 22
                height: 22
                sourceSize.width: 44
                sourceSize.height: 44
                color: item.tint
                source: Icons.url(item.iconName)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: item.title
                font.weight: item.strong ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                color: QavTheme.ink
            }
            Label {
                Layout.fillWidth: true
                visible: item.subtitle.length > 0
                text: item.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                color: item.subtitleColor
            }
        }
        IconImage {
            visible: item.chevron
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            sourceSize.width: 40
            sourceSize.height: 40
            color: QavTheme.grey
            source: Icons.url("chevron_right")
        }
    }
}
