import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The frame of the conversation's action sheets: slides up from the bottom with curved top
// corners, a grip, a title with an optional icon, a scrolling body no higher than
// `maxHeightRatio` of the window, and an optional footer. Made when opened and destroyed when
// closed; Escape closes it through the navigator. `firstFocus` takes the keyboard on opening;
// the arrows and Tab then walk the rows and the footer's buttons, and Enter picks as Space does.
Popup {
    id: sheet
    property string title
    property string titleIcon
    property string subtitle
    property real maxHeightRatio: 0.7
    property Item firstFocus
    // The rows are on their way from the server: a spinner under what is already there.
    property bool loading: false
    default property alias content: body.data
    property alias footer: footerSlot.data

    parent: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(520, parent ? parent.width : 520)
    height: Math.min(implicitHeight, parent ? Math.round(parent.height * sheet.maxHeightRatio) : implicitHeight)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 10
    bottomPadding: 14
    // The second click of a double click that opened the sheet lands outside it: only a press
    // after the double-click interval closes it.
    closePolicy: settled ? Popup.CloseOnPressOutside : Popup.NoAutoClose
    property bool settled: false
    Timer {
        interval: 400 // the usual double-click interval
        running: sheet.visible && !sheet.settled
        onTriggered: sheet.settled = true
    }
    onOpened: {
        Navigator.popupOpened(sheet);
        if (sheet.firstFocus)
            sheet.firstFocus.forceActiveFocus(Qt.TabFocusReason);
    }
    // Rows that arrive after the opening take the keyboard as they would have then.
    onLoadingChanged: {
        if (!sheet.loading && sheet.opened && sheet.firstFocus)
            sheet.firstFocus.forceActiveFocus(Qt.TabFocusReason);
    }
    onClosed: {
        Navigator.popupClosed(sheet);
        sheet.destroy();
    }

    // The rows and buttons the keyboard reaches, in order.
    function keyTargets(): var {
        const out = [];
        const walk = parent => {
            for (let i = 0; i < parent.children.length; ++i) {
                const child = parent.children[i];
                if (!child.visible || !child.enabled)
                    continue;
                if (child.activeFocusOnTab)
                    out.push(child);
                else
                    walk(child);
            }
        };
        walk(body);
        walk(footerSlot);
        return out;
    }
    // Arrows stop at either end; Tab goes round.
    function step(delta: int, wrap: bool) {
        const targets = sheet.keyTargets();
        if (targets.length === 0)
            return;
        const at = targets.findIndex(t => t.activeFocus);
        let next = at < 0 ? 0 : at + delta;
        next = wrap ? (next + targets.length) % targets.length : Math.max(0, Math.min(targets.length - 1, next));
        const target = targets[next];
        target.forceActiveFocus(delta > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        // Scrolled into view when it is one of the body's rows.
        let inBody = target.parent;
        while (inBody && inBody !== body)
            inBody = inBody.parent;
        if (!inBody)
            return;
        const top = target.mapToItem(body, 0, 0).y;
        if (top < flick.contentY)
            flick.contentY = top;
        else if (top + target.height > flick.contentY + flick.height)
            flick.contentY = top + target.height - flick.height;
    }
    // The focused row or button, as a click (or Space) would; a field is left alone.
    function pick() {
        const target = sheet.keyTargets().find(t => t.activeFocus);
        if (!target || typeof target.clicked !== "function")
            return;
        if (target.checkable) {
            target.toggle();
            target.toggled();
        } else {
            target.clicked();
        }
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120 }
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -20
            radius: 20
            color: "white"
        }
    }
    Overlay.modal: Rectangle {
        color: QavTheme.scrim
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Down: sheet.step(1, false); break;
            case Qt.Key_Up: sheet.step(-1, false); break;
            case Qt.Key_Tab: sheet.step(1, true); break;
            case Qt.Key_Backtab: sheet.step(-1, true); break;
            case Qt.Key_Return:
            case Qt.Key_Enter: sheet.pick(); break;
            default: return;
            }
            event.accepted = true;
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            implicitWidth: 36
            implicitHeight: 4
            radius: 2
            color: QavTheme.handle
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            spacing: 10
            visible: sheet.title.length > 0
            IconImage {
                visible: sheet.titleIcon.length > 0
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                sourceSize.width: 44
                sourceSize.height: 44
                source: Icons.url(sheet.titleIcon)
                color: QavTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Label {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    text: sheet.title
                    font.bold: true
                    font.pixelSize: Math.round(18 * QavVozuApp.textScale)
                    color: QavTheme.ink
                    // Long titles ("Adiar conversa (retorna automático)") take a second line on
                    // a narrow window.
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: sheet.subtitle.length > 0
                    text: sheet.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: Math.round(12.5 * QavVozuApp.textScale)
                    color: QavTheme.grey
                }
            }
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentHeight: body.implicitHeight
            contentWidth: width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            ColumnLayout {
                id: body
                width: flick.width
                spacing: 0
            }
        }
        BusyIndicator {
            objectName: "sheetLoading"
            visible: sheet.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            implicitWidth: 36
            implicitHeight: 36
            Accessible.name: qsTr("Carregando")
        }
        ColumnLayout {
            id: footerSlot
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
