import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A conversation's contact: the profile and the notes side by side from 880 px, as the tabs
// "PERFIL" and "NOTAS" below that. Both are made once and only move between the two layouts, so
// a maximise or a snap across 880 px keeps what the agent was typing.
Page {
    id: page
    objectName: "contactDetailPage"
    property ConversationsScreen workspace
    property var contactId: 0
    // As the conversation knows them, for the header.
    property string name
    property string thumbnail
    readonly property ContactScreen contact: ContactScreen {
        session: page.workspace ? page.workspace.session : null
        contactId: page.contactId
    }
    readonly property bool wide: width >= 880
    // 0: "PERFIL", 1: "NOTAS".
    property int tab: 0
    background: Rectangle { color: QavTheme.background }

    header: Item {
        implicitHeight: headerRow.implicitHeight + 20
        DiagonalGradient {
            anchors.fill: parent
        }
        RowLayout {
            id: headerRow
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 10
            IconButton {
                objectName: "backButton"
                tip: qsTr("Voltar")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("arrow_back")
                onClicked: Navigator.closeScreen(page)
            }
            Avatar {
                objectName: "detailAvatar"
                size: 44
                initial: page.contact.initialOf(page.name)
                source: page.contact.thumbnail
                online: true
                dotRing: QavTheme.primaryDark
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "detailName"
                    Layout.fillWidth: true
                    text: page.name.length > 0 ? page.name : qsTr("Detalhes do contato")
                    color: QavTheme.scheme.topBarForeground
                    font.bold: true
                    font.pixelSize: Math.round(17 * QavVozuApp.textScale)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                RowLayout {
                    spacing: 6
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: QavTheme.success
                    }
                    Label {
                        text: qsTr("Contato ativo")
                        color: Qt.alpha(QavTheme.scheme.topBarForeground, 0.85)
                        font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                    }
                }
            }
        }
    }

    // Wide: profile three parts, a hairline, notes two parts.
    Item {
        id: wideLayout
        anchors.fill: parent
        visible: page.wide
        Item {
            id: wideProfile
            width: Math.round((parent.width - 1) * 3 / 5)
            height: parent.height
        }
        Rectangle {
            x: wideProfile.width
            width: 1
            height: parent.height
            color: QavTheme.softTile
        }
        Item {
            id: wideNotes
            x: wideProfile.width + 1
            width: parent.width - x
            height: parent.height
        }
    }

    // Narrow: the pill tabs over the two pages, which a swipe also turns.
    ColumnLayout {
        anchors.fill: parent
        visible: !page.wide
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: QavTheme.scheme.cardBackground
            Rectangle {
                id: track
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                height: 40
                radius: height / 2
                color: QavTheme.softTile
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 4
                    spacing: 4
                    // qmllint disable unqualified
                    Repeater {
                        model: [qsTr("PERFIL"), qsTr("NOTAS")]
                        delegate: AbstractButton {
                            id: pill
                            required property string modelData
                            required property int index
                            objectName: "detailTab_" + index
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            focusPolicy: Qt.StrongFocus
                            checkable: true
                            checked: page.tab === index
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData
                            onClicked: page.tab = index
                            background: Rectangle {
                                radius: height / 2
                                color: pill.checked ? QavTheme.primary : "transparent"
                                border.width: pill.visualFocus ? 2 : 0
                                border.color: QavTheme.ink
                            }
                            contentItem: Label {
                                text: pill.modelData
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: pill.checked ? "white" : QavTheme.grey
                                font.bold: pill.checked
                                font.letterSpacing: 0.6
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
        SwipeView {
            id: swipe
            objectName: "detailPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: page.tab
            onCurrentIndexChanged: page.tab = currentIndex
            Item { id: narrowProfile }
            Item { id: narrowNotes }
        }
    }

    ContactView {
        id: profile
        objectName: "detailProfile"
        parent: page.wide ? wideProfile : narrowProfile
        anchors.fill: parent
        screen: page.contact
        workspace: page.workspace
        deleteAllowed: true
        bare: true
        headerHidden: true
        onFinished: Navigator.closeScreen(page)
    }

    Rectangle {
        id: notesColumn
        objectName: "detailNotes"
        parent: page.wide ? wideNotes : narrowNotes
        anchors.fill: parent
        color: QavTheme.background
        ScrollView {
            id: notesScroll
            anchors.fill: parent
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ColumnLayout {
                x: 16
                width: notesScroll.availableWidth - 32
                spacing: 10
                Item { Layout.preferredHeight: 6 }
                Label {
                    text: qsTr("NOTAS DO CLIENTE")
                    color: QavTheme.grey
                    font.bold: true
                    font.letterSpacing: 0.8
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                }
                Rectangle {
                    id: notesCard
                    Layout.fillWidth: true
                    implicitHeight: notesSlot.implicitHeight + 32
                    radius: QavTheme.scheme.cardRadius
                    color: QavTheme.scheme.cardBackground
                    border.color: Qt.darker(QavTheme.softTile, 1.03)
                    ContactNotesPanel {
                        id: notesSlot
                        objectName: "detailNotesPanel"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        session: page.workspace ? page.workspace.session : null
                        contactId: page.contactId
                    }
                }
            }
        }
    }
}
