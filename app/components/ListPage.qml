import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// One list screen: a top bar with the way back, a search field, the rows, a spinner while the
// first load runs, the empty and failed states, pull-to-refresh, a floating button that adds,
// the form dialog, the removal's confirmation and, for a screen with members, the members sheet.
// The screen's page sets `screen`, the texts and the row look (`delegate`, a ListRow reading the
// screen's roles); a row opened with a click or Enter (`activated(id)`) opens the screen's form
// (or what the screen's `edit` opens instead), unless the page opens rows its own way
// (`opensForm: false`). The search field feeds the screen's `searchText` (a filter over the rows,
// or the server's search); `underSearch` takes a page's own row below the field.
Page {
    id: page
    required property ListScreen screen
    property string emptyText
    property string searchHint: qsTr("Buscar")
    property string addText
    property alias delegate: list.delegate
    property alias list: list
    property alias searchField: search
    // Items laid out under the search field, full width (a row of filter chips, say).
    property alias underSearch: underSearch.data
    property bool opensForm: true
    // A row opened; the screen's form by default.
    signal activated(var id)
    onActivated: id => {
        if (page.opensForm)
            page.screen.edit(id);
    }
    background: Rectangle { color: QavTheme.background }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            IconButton {
                objectName: "backButton"
                tip: qsTr("Voltar")
                tint: QavTheme.scheme.topBarForeground
                icon.source: Icons.url("arrow_back")
                onClicked: Navigator.closeScreen(page)
            }
            Label {
                objectName: "listTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: page.title
                color: QavTheme.scheme.topBarForeground
                font.bold: true
                font.pixelSize: Math.round(QavTheme.scheme.topBarTitleSize * QavVozuApp.textScale)
                elide: Text.ElideRight
            }
            BusyIndicator {
                objectName: "refreshIndicator"
                implicitWidth: 24
                implicitHeight: 24
                running: page.screen.refreshing && !page.screen.loading
                visible: running
            }
        }
    }

    Connections {
        target: page.screen.members
        function onOpenRequested() {
            membersSheet.open();
        }
    }
    Connections {
        target: page.screen
        function onToast(text: string, kind: int) {
            toast.show(text, QavTheme.toastColor(kind));
        }
        function onFormRequested() {
            formDialog.open();
        }
        function onSaved() {
            formDialog.close();
        }
        function onConfirmRequested(title: string, text: string, confirmText: string, id: var) {
            const dialog = confirmDialog.make();
            dialog.title = title;
            dialog.text = text;
            dialog.confirmText = confirmText;
            dialog.recordId = id;
            dialog.open();
        }
    }


    Component.onCompleted: search.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FormField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.maximumWidth: 720
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 12
            placeholderText: page.searchHint
            leadingIcon: Icons.url("search")
            text: page.screen.searchText
            onTextEdited: page.screen.searchText = text
            Keys.onDownPressed: list.enter(0)
            Keys.onReturnPressed: list.enter(0)
            Keys.onEnterPressed: list.enter(0)
        }

        ColumnLayout {
            id: underSearch
            objectName: "underSearch"
            Layout.fillWidth: true
            // As wide as the page, whatever its items' own limits (they align within it).
            Layout.maximumWidth: Infinity
            spacing: 0
            visible: children.length > 0
        }

        RecordListView {
            id: list
            objectName: "recordList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.screen.rows.count > 0
            clip: true
            model: page.screen.rows
            currentIndex: -1
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.DragOverBounds
            bottomMargin: 96 // room under the last row for the floating button
            Accessible.role: Accessible.List
            Accessible.name: page.title
            ScrollBar.vertical: ScrollBar {}

            onActivated: id => page.activated(id)

            readonly property real pull: Math.max(0, -(contentY - originY))
            readonly property bool pulledEnough: pull > 72
            onDragEnded: if (pulledEnough) page.screen.reload()

            // Into the list from the search field, at `row`.
            function enter(row: int) {
                if (list.count === 0)
                    return;
                list.currentIndex = Math.max(0, Math.min(row, list.count - 1));
                list.forceActiveFocus();
            }
            Keys.onUpPressed: event => {
                if (list.currentIndex <= 0)
                    search.forceActiveFocus();
                else
                    event.accepted = false;
            }
            Keys.onReturnPressed: if (currentItem) list.activated((currentItem as ListRow).recordId)
            Keys.onEnterPressed: if (currentItem) list.activated((currentItem as ListRow).recordId)
        }

        // The filter hid every row.
        Label {
            objectName: "noMatch"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.screen.model.count > 0 && page.screen.rows.count === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Nada encontrado")
            color: QavTheme.grey
        }
        Item {
            Layout.fillHeight: true
            visible: page.screen.model.count === 0
        }
    }

    // Pull-to-refresh cue above the first row.
    Rectangle {
        visible: list.visible && list.pull > 8
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.y + Math.min(list.pull, 96) - height - 4
        width: 36
        height: 36
        radius: 18
        color: "white"
        border.color: QavTheme.softTile
        rotation: list.pull * 3
        opacity: Math.min(1, list.pull / 72)
        IconImage {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize.width: 20
            sourceSize.height: 20
            source: Icons.url("arrow_back")
            color: QavTheme.primary
            rotation: -90
            opacity: list.pulledEnough ? 1 : 0.5
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: page.screen.loading
        visible: running
        Accessible.name: qsTr("Carregando")
    }

    Label {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.screen.empty
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: page.emptyText
        color: QavTheme.grey
        font.pixelSize: Math.round(15 * QavVozuApp.textScale)
    }

    ErrorState {
        objectName: "errorState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.screen.failed && !page.screen.refreshing
        title: qsTr("Não foi possível carregar")
        detail: page.screen.loadError
        detailObjectName: "loadError"
        Button {
            objectName: "retryButton"
            text: qsTr("Tentar de novo")
            icon.source: Icons.url("refresh")
            onClicked: page.screen.reload()
        }
    }

    RoundButton {
        objectName: "addButton"
        visible: page.addText.length > 0 && !page.screen.loading && !page.screen.failed
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        radius: 16
        leftPadding: 20
        rightPadding: 24
        spacing: 10
        text: page.addText
        display: AbstractButton.TextBesideIcon
        icon.source: Icons.url("plus")
        font.bold: true
        onClicked: page.screen.create()
    }

    Toast {
        id: toast
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 10
    }

    // The popups' components reach the page by its id.
    // qmllint disable unqualified
    LazyPopup {
        id: formDialog
        objectName: "formDialog"
        host: page
        popup: Component {
            FormDialog {
                form: page.screen.form
                onSaveRequested: page.screen.save()
            }
        }
    }

    LazyPopup {
        id: confirmDialog
        objectName: "confirmDialog"
        host: page
        popup: Component {
            ConfirmDialog {
                onAccepted: page.screen.remove(recordId)
            }
        }
    }

    LazyPopup {
        id: membersSheet
        objectName: "membersSheetPopup"
        host: page
        popup: Component {
            MembersSheet {
                editor: page.screen.members
            }
        }
    }
    // qmllint enable unqualified
}
