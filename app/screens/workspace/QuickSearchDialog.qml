import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// Ctrl+K: one field that finds a loaded conversation, a contact (the server's search, once the
// text rests) or a screen of the menu. The arrows move through the results while the field keeps
// the keyboard, Enter opens the current one.
QavDialog {
    id: dialog
    objectName: "quickSearch"
    required property ConversationsScreen screen
    signal conversationChosen(var conversationId)
    signal contactChosen(var contactId)
    signal routeChosen(string route)

    anchors.centerIn: undefined
    x: Math.round((parent.width - width) / 2)
    y: Math.min(96, Math.round(parent.height * 0.12))
    width: Math.min(520, parent ? parent.width - 32 : 520)
    // As tall as the results, up to a limit.
    height: Math.min(topPadding + field.implicitHeight + 18 + Math.max(list.contentHeight, 64), 460,
                     parent ? parent.height - y - 16 : 460)
    padding: 0
    topPadding: 12

    onOpened: field.forceActiveFocus()

    QuickSearch {
        id: results
        screen: dialog.screen
        query: field.text
        onCurrentChanged: list.positionViewAtIndex(results.current, ListView.Contain)
    }

    function choose(index: int) {
        const kind = results.kindAt(index);
        const key = results.keyAt(index);
        if (kind.length === 0)
            return;
        dialog.close();
        if (kind === "conversation")
            dialog.conversationChosen(key);
        else if (kind === "contact")
            dialog.contactChosen(key);
        else
            dialog.routeChosen(key);
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        TextField {
            id: field
            objectName: "quickSearchField"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: qsTr("Buscar conversa, contato ou tela…")
            Accessible.name: placeholderText
            Keys.onDownPressed: results.move(1)
            Keys.onUpPressed: results.move(-1)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
                    results.move(event.key === Qt.Key_PageDown ? 5 : -5);
                    event.accepted = true;
                }
            }
            Keys.onReturnPressed: dialog.choose(-1)
            Keys.onEnterPressed: dialog.choose(-1)
        }

        Label {
            objectName: "quickSearchEmpty"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: results.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nada encontrado")
            color: QavTheme.grey
        }

        ListView {
            id: list
            objectName: "quickSearchResults"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: results
            currentIndex: results.current
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: row
                objectName: "quickSearchRow"
                required property int index
                required property string kind
                required property string title
                required property string detail
                required property string routeIcon
                required property string initial
                required property string avatarUrl
                width: ListView.view.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 8
                bottomPadding: 8
                focusPolicy: Qt.NoFocus
                highlighted: row.index === results.current
                Accessible.name: title + ", " + detail
                background: Rectangle {
                    color: row.highlighted ? Qt.alpha(QavTheme.primary, 0.12)
                                           : row.hovered ? QavTheme.softTile : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    Avatar {
                        objectName: "quickSearchAvatar"
                        visible: row.kind !== "route"
                        size: 34
                        initial: row.initial
                        source: row.avatarUrl
                    }
                    Rectangle {
                        visible: row.kind === "route"
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        radius: 10
                        color: QavTheme.softTile
                        IconImage {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            sourceSize.width: 40
                            sourceSize.height: 40
                            color: QavTheme.primary
                            source: row.routeIcon
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label {
                            Layout.fillWidth: true
                            text: row.title
                            color: QavTheme.ink
                            font.bold: row.highlighted
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.detail
                            color: QavTheme.grey
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
                        }
                    }
                    Label {
                        visible: row.highlighted
                        text: "↵"
                        color: QavTheme.grey
                    }
                }
                onClicked: dialog.choose(row.index)
            }
            // qmllint enable unqualified
        }
    }
}
