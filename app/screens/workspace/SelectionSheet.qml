import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// A bottom sheet of the selection's actions: a title over rows that scroll when they are more
// than the sheet's height allows (at most 70 % of the window). Escape closes it through the
// navigator; the first row takes the keyboard.
Popup {
    id: sheet
    property string title
    // The rows: [{kind: "heading"|"row", text, icon, initial, value}].
    property var rows: []
    signal picked(var row)

    parent: Overlay.overlay
    modal: true
    width: parent ? Math.min(480, parent.width) : 480
    height: Math.min(header.implicitHeight + list.contentHeight + topPadding + bottomPadding,
                     parent ? Math.round(parent.height * 0.7) : 480)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    clip: true
    padding: 0
    topPadding: 10
    bottomPadding: 16
    closePolicy: Popup.CloseOnPressOutside
    font.family: "DejaVu Sans"
    font.pixelSize: Math.round(15 * QavVozuApp.textScale)

    onOpened: {
        Navigator.popupOpened(sheet);
        list.currentIndex = SheetRows.first(sheet.rows);
        list.forceActiveFocus();
    }
    onClosed: Navigator.popupClosed(sheet)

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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        transform: Translate { y: sheet.slide }
        ColumnLayout {
            id: header
            Layout.fillWidth: true
            spacing: 0
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 40
                implicitHeight: 4
                radius: 2
                color: QavTheme.softTile
            }
            Label {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 14
                Layout.bottomMargin: 8
                text: sheet.title
                font.bold: true
                font.pixelSize: Math.round(18 * QavVozuApp.textScale)
                color: QavTheme.ink
                wrapMode: Text.WordWrap
            }
        }
        PickerList {
            id: list
            objectName: "sheetRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.rows
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            onPicked: row => sheet.picked(row)
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            Keys.onSpacePressed: activate()
            // The arrows pass over the headings; the first row brings its heading into view.
            Keys.onUpPressed: move(-1)
            Keys.onDownPressed: move(1)
            function move(by: int) {
                const next = SheetRows.next(sheet.rows, list.currentIndex, by);
                if (next < 0)
                    return;
                list.currentIndex = next;
                list.positionViewAtIndex(next === SheetRows.first(sheet.rows) ? 0 : next, ListView.Contain);
            }
            function activate() {
                if (SheetRows.pickable(sheet.rows, list.currentIndex))
                    list.picked(sheet.rows[list.currentIndex]);
            }
            delegate: ItemDelegate {
                id: item
                objectName: modelData.kind === "heading" ? "sheetHeading" : "sheetRow"
                required property var modelData
                required property int index
                readonly property bool heading: modelData.kind === "heading"
                width: ListView.view.width
                enabled: !heading
                focusPolicy: Qt.NoFocus
                leftPadding: 24
                rightPadding: 24
                topPadding: heading ? 14 : 10
                bottomPadding: heading ? 4 : 10
                highlighted: !heading && ListView.isCurrentItem && ListView.view.activeFocus
                Accessible.name: modelData.text
                background: Rectangle {
                    color: item.highlighted ? Qt.alpha(QavTheme.primary, 0.1)
                         : item.hovered ? Qt.alpha(QavTheme.primary, 0.05) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        // An agent's avatar: the first letter of the name.
                        visible: !item.heading && item.modelData.initial !== undefined
                        implicitWidth: 32
                        implicitHeight: 32
                        radius: 16
                        color: QavTheme.primaryLight
                        Label {
                            anchors.centerIn: parent
                            text: item.modelData.initial ?? ""
                            color: "white"
                            font.bold: true
                        }
                    }
                    IconImage {
                        visible: !item.heading && item.modelData.icon !== undefined
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize.width: 44
                        sourceSize.height: 44
                        color: QavTheme.grey
                        source: item.modelData.icon !== undefined ? Icons.url(item.modelData.icon) : ""
                    }
                    Label {
                        Layout.fillWidth: true
                        text: item.modelData.text
                        elide: Text.ElideRight
                        color: item.heading ? QavTheme.grey : QavTheme.ink
                        font.bold: item.heading
                        font.letterSpacing: item.heading ? 1 : 0
                        font.pixelSize: item.heading ? Math.round(12 * QavVozuApp.textScale)
                                                     : Math.round(15 * QavVozuApp.textScale)
                    }
                }
                onClicked: (item.ListView.view as PickerList).picked(item.modelData)
            }
        }
    }
}
