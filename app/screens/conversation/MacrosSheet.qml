import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The account's macros as cards; a search over names and summaries once there are more than
// nine. A card asks for confirmation before the macro runs.
ActionSheet {
    id: sheet
    objectName: "macrosSheet"
    property ConversationActions actions
    readonly property var cards: actions ? actions.macroCards(search.text) : []

    signal confirmRequested(int index)

    maxHeightRatio: 0.78
    title: qsTr("Macros")
    titleIcon: "auto_awesome"
    subtitle: qsTr("Ações rápidas nesta conversa")
    firstFocus: search.visible ? search : cardRows.count > 0 ? cardRows.itemAt(0) : null

    TextField {
        id: search
        objectName: "macroSearch"
        visible: sheet.actions !== null && sheet.actions.macroSearch
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 8
        placeholderText: qsTr("Buscar macro…")
        leftPadding: 40
        font.pixelSize: Math.round(15 * QavVozuApp.textScale)
        color: QavTheme.ink
        placeholderTextColor: QavTheme.inkHint
        background: Rectangle {
            implicitHeight: 42
            radius: 12
            color: QavTheme.paleTile
            border.width: search.activeFocus ? 2 : 0
            border.color: QavTheme.primary
            IconImage {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                sourceSize.width: 40
                sourceSize.height: 40
                source: Icons.url("search")
                color: QavTheme.grey
            }
        }
    }
    Label {
        objectName: "noMacroFound"
        visible: sheet.cards.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.bottomMargin: 18
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Nenhum macro encontrado")
        color: QavTheme.grey
        font.pixelSize: Math.round(14 * QavVozuApp.textScale)
    }
    Repeater {
        id: cardRows
        model: sheet.cards
        onItemAdded: (index, item) => item.clicked.connect(() => {
            const macro = item.modelData.index;
            sheet.close();
            sheet.confirmRequested(macro);
        })
        delegate: ItemDelegate {
            id: card
            required property var modelData
            required property int index
            objectName: "macroCard_" + modelData.index
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            focusPolicy: Qt.StrongFocus
            padding: 12
            Accessible.name: modelData.name + ", " + modelData.summary
            background: Rectangle {
                radius: 14
                color: card.down ? Qt.alpha(QavTheme.primary, 0.14)
                     : card.hovered ? Qt.alpha(QavTheme.primary, 0.07) : QavTheme.paleTile
                border.width: card.visualFocus ? 2 : 0
                border.color: QavTheme.primary
            }
            contentItem: RowLayout {
                spacing: 12
                MacroTile {
                    Layout.alignment: Qt.AlignTop
                    iconName: card.modelData.icon
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.name
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                            color: QavTheme.ink
                        }
                        Label {
                            visible: card.modelData.personal
                            text: qsTr("pessoal")
                            leftPadding: 6
                            rightPadding: 6
                            topPadding: 1
                            bottomPadding: 1
                            font.pixelSize: Math.round(11 * QavVozuApp.textScale)
                            color: QavTheme.primary
                            background: Rectangle {
                                radius: 6
                                color: Qt.alpha(QavTheme.primary, 0.12)
                            }
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.summary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
                        color: QavTheme.inkMuted
                    }
                    Label {
                        text: card.modelData.count
                        font.pixelSize: Math.round(11.5 * QavVozuApp.textScale)
                        font.weight: Font.DemiBold
                        color: QavTheme.grey
                    }
                }
                IconImage {
                    Layout.preferredWidth: 26
                    Layout.preferredHeight: 26
                    sourceSize.width: 52
                    sourceSize.height: 52
                    source: Icons.url("play_arrow")
                    color: QavTheme.primary
                }
            }
        }
    }
}
