import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// "Meu status": the three availability values, the current one checked. A choice shows at once;
// the workspace puts the old value back if the server refuses it.
Popup {
    id: sheet
    objectName: "availabilitySheet"
    required property ConversationsScreen screen

    parent: Overlay.overlay
    modal: true
    width: parent ? Math.min(480, parent.width) : 480
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    // The sheet stays in place and its content slides inside it: moving the popup itself past
    // the window's edge would make it push itself back in.
    clip: true
    padding: 0
    topPadding: 10
    bottomPadding: 24
    closePolicy: Popup.CloseOnPressOutside
    font.family: "DejaVu Sans"
    font.pixelSize: Math.round(15 * QavVozuApp.textScale)

    onOpened: {
        Navigator.popupOpened(sheet);
        online.forceActiveFocus();
    }
    onClosed: Navigator.popupClosed(sheet)

    // How far below its resting place the sheet's content is while it slides in or out.
    property real slide: 0
    enter: Transition {
        NumberAnimation {
            property: "slide"
            from: sheet.height
            to: 0
            duration: QavTheme.scheme.animationMs
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "slide"
            from: 0
            to: sheet.height
            duration: QavTheme.scheme.animationMs
            easing.type: Easing.InCubic
        }
    }

    background: Rectangle {
        color: "white"
        radius: 24
        transform: Translate { y: sheet.slide }
        // Only the top corners are curved: the sheet rests on the bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: "white"
        }
    }
    Overlay.modal: Rectangle {
        color: QavTheme.scrim
    }

    function choose(value: string) {
        sheet.close();
        sheet.screen.availability.choose(value);
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
        transform: Translate { y: sheet.slide }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 40
            implicitHeight: 4
            radius: 2
            color: QavTheme.softTile
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 14
            Layout.bottomMargin: 8
            text: qsTr("Meu status")
            font.bold: true
            font.pixelSize: Math.round(18 * QavVozuApp.textScale)
            color: QavTheme.ink
        }
        AvailabilityRow {
            id: online
            Layout.fillWidth: true
            option: sheet.screen.availability.options[0]
            current: sheet.screen.availability.value === online.option.value
            KeyNavigation.down: busy
            onClicked: sheet.choose(online.option.value)
        }
        AvailabilityRow {
            id: busy
            Layout.fillWidth: true
            option: sheet.screen.availability.options[1]
            current: sheet.screen.availability.value === busy.option.value
            KeyNavigation.up: online
            KeyNavigation.down: offline
            onClicked: sheet.choose(busy.option.value)
        }
        AvailabilityRow {
            id: offline
            Layout.fillWidth: true
            option: sheet.screen.availability.options[2]
            current: sheet.screen.availability.value === offline.option.value
            KeyNavigation.up: busy
            onClicked: sheet.choose(offline.option.value)
        }
    }
}
