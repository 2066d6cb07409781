import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The workspace menu: who and where the agent is, the availability chip, and every screen the
// workspace leads to as cards by section, searchable by title.
QavDialog {
    id: dialog
    objectName: "workspaceMenu"
    required property ConversationsScreen screen
    // The route of the chosen entry; the menu has already closed.
    signal entryChosen(string route)
    signal availabilityRequested()

    width: Math.min(540, parent ? parent.width - 32 : 540)
    height: Math.min(600, parent ? parent.height - 32 : 600)
    padding: 0
    topPadding: 0
    readonly property var sections: Routes.menuSections(screen.isAdmin, search.text)

    onAboutToShow: search.text = ""
    onOpened: search.forceActiveFocus()

    function choose(route: string) {
        dialog.close();
        dialog.entryChosen(route);
    }

    header: Item {
        implicitHeight: 124
        Rectangle {
            anchors.fill: parent
            radius: 20
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: QavTheme.primary }
                GradientStop { position: 1; color: QavTheme.primaryDark }
            }
        }
        // Square lower corners: the header runs straight into the body.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: QavTheme.primary }
                GradientStop { position: 1; color: QavTheme.primaryDark }
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 12
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 52
                implicitHeight: 52
                radius: 26
                color: Qt.alpha("white", 0.18)
                IconImage {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    sourceSize.width: 56
                    sourceSize.height: 56
                    color: "white"
                    source: Icons.url("business")
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Label {
                    objectName: "menuAccountName"
                    Layout.fillWidth: true
                    text: dialog.screen.accountName
                    color: "white"
                    font.bold: true
                    font.pixelSize: Math.round(19 * QavVozuApp.textScale)
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "menuServerHost"
                    Layout.fillWidth: true
                    text: dialog.screen.serverHost
                    color: Qt.alpha("white", 0.8)
                    font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                    elide: Text.ElideRight
                }
                AbstractButton {
                    id: chip
                    objectName: "availabilityChip"
                    Layout.topMargin: 6
                    readonly property string label: dialog.screen.availability.label.length > 0
                                                    ? dialog.screen.availability.label : qsTr("Status")
                    text: chip.label
                    Accessible.name: chip.label
                    leftPadding: 10
                    rightPadding: 4
                    topPadding: 4
                    bottomPadding: 4
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.alpha("white", chip.down ? 0.32 : chip.hovered ? 0.26 : 0.18)
                        border.width: chip.visualFocus ? 2 : 0
                        border.color: "white"
                    }
                    contentItem: RowLayout {
                        spacing: 6
                        Rectangle {
                            objectName: "availabilityChipDot"
                            implicitWidth: 10
                            implicitHeight: 10
                            radius: 5
                            color: dialog.screen.availability.color
                            border.width: 1.5
                            border.color: "white"
                        }
                        Label {
                            text: chip.label
                            color: "white"
                            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                            font.bold: true
                        }
                        IconImage {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            sourceSize.width: 36
                            sourceSize.height: 36
                            color: "white"
                            source: Icons.url("arrow_drop_down")
                        }
                    }
                    onClicked: {
                        dialog.close();
                        dialog.availabilityRequested();
                    }
                }
            }

            IconButton {
                objectName: "menuClose"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 12
                tint: "white"
                tip: qsTr("Fechar")
                icon.source: Icons.url("close")
                onClicked: dialog.close()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: search
            objectName: "menuSearch"
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 8
            placeholderText: qsTr("Buscar no menu…")
            Accessible.name: placeholderText
            // Enter takes the first card, so the keyboard reaches any screen in two steps.
            onAccepted: {
                if (dialog.sections.length > 0)
                    dialog.choose(dialog.sections[0].entries[0].route);
            }
        }

        Label {
            objectName: "menuNothingFound"
            Layout.fillWidth: true
            Layout.topMargin: 48
            // Takes the room of the hidden sections, so the search field stays at the top.
            Layout.fillHeight: true
            visible: dialog.sections.length === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignTop
            text: qsTr("Nada encontrado")
            color: QavTheme.grey
        }

        MenuSectionList {
            objectName: "menuSections"
            visible: dialog.sections.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            leftMargin: 20
            rightMargin: 20
            bottomMargin: 20
            clip: true
            model: dialog.sections
            onChosen: route => dialog.choose(route)
            ScrollBar.vertical: ScrollBar {}
            delegate: Column {
                id: section
                required property var modelData
                width: section.ListView.view.width - 40
                spacing: 10
                topPadding: 8

                Label {
                    objectName: "menuSectionTitle"
                    text: section.modelData.title
                    color: QavTheme.grey
                    font.bold: true
                    font.letterSpacing: 1.2
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                }
                MenuCardGrid {
                    width: parent.width
                    height: implicitHeight
                    model: section.modelData.entries
                    onChosen: route => (section.ListView.view as MenuSectionList).chosen(route)
                    delegate: AbstractButton {
                        id: card
                        objectName: "menuCard"
                        required property var modelData
                        width: 108
                        height: 112
                        text: card.modelData.title
                        Accessible.name: card.modelData.title
                        focusPolicy: Qt.StrongFocus
                        background: Rectangle {
                            radius: 16
                            color: card.down ? Qt.alpha(QavTheme.primary, 0.14)
                                             : card.hovered ? Qt.alpha(QavTheme.primary, 0.08)
                                                            : QavTheme.background
                            border.width: card.visualFocus ? 2 : 0
                            border.color: QavTheme.primary
                        }
                        contentItem: Column {
                            topPadding: 14
                            spacing: 8
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 48
                                height: 48
                                radius: 14
                                gradient: Gradient {
                                    GradientStop { position: 0; color: QavTheme.primary }
                                    GradientStop { position: 1; color: QavTheme.primaryDark }
                                }
                                IconImage {
                                    anchors.centerIn: parent
                                    width: 26
                                    height: 26
                                    sourceSize.width: 52
                                    sourceSize.height: 52
                                    color: "white"
                                    source: card.modelData.icon
                                }
                            }
                            Label {
                                width: card.width - 12
                                anchors.horizontalCenter: parent.horizontalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: card.modelData.title
                                color: QavTheme.ink
                                font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                        onClicked: (card.GridView.view as MenuCardGrid).chosen(card.modelData.route)
                        Keys.onReturnPressed: (card.GridView.view as MenuCardGrid).chosen(card.modelData.route)
                        Keys.onEnterPressed: (card.GridView.view as MenuCardGrid).chosen(card.modelData.route)
                    }
                }
            }
        }
    }
}
