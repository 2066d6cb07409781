import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The controls of a form, one per field description of `form`: a line (text, e-mail address,
// number, link), a text of several lines, a colour, one of a few choices, a date picked from a
// calendar, a drop-down list and a switch, each with its sentence under it when it does not pass.
// What the agent types goes straight into the form. Enter in a one-line field is `accepted`.
ColumnLayout {
    id: fields
    property FormModel form
    signal accepted()
    spacing: 14

    // The swatches offered for a colour field; any "#RRGGBB" may be typed too.
    readonly property var swatches: ["#6C5CE7", "#1F93FF", "#00B894", "#FDCB6E", "#E17055", "#E11D48",
                                     "#D63384", "#636E72"]

    // The delegates' own function, which qmllint cannot see on a Repeater's item.
    // qmllint disable
    function focusFirst() {
        const first = repeater.itemAt(0);
        if (first)
            first.focusInput();
    }
    // qmllint enable

    // The delegates reach the form by the column's id (qmllint 6.4 has no bound component scope).
    // qmllint disable unqualified
    Repeater {
        id: repeater
        model: fields.form ? fields.form.fields : []
        delegate: ColumnLayout {
            id: field
            required property var modelData
            readonly property string key: modelData.key
            readonly property int type: modelData.type
            readonly property string value: fields.form.values[key] ?? ""
            readonly property string error: fields.form.errors[key] ?? ""
            readonly property url icon: Icons.url(modelData.icon ?? "")
            readonly property bool oneLine: type === FormModel.Text || type === FormModel.Email
                                            || type === FormModel.Number || type === FormModel.Link
            Layout.fillWidth: true
            spacing: 4

            function focusInput() {
                if (line.visible)
                    line.forceActiveFocus();
                else if (area.visible)
                    area.forceActiveFocus();
                else if (choiceRow.visible)
                    (choices.itemAt(0) as Item)?.forceActiveFocus();
                else if (dateBox.visible)
                    dateBox.forceActiveFocus();
                else if (list.visible)
                    list.forceActiveFocus();
                else if (toggle.visible)
                    toggle.forceActiveFocus();
                else
                    hex.forceActiveFocus();
            }

            // One line, with its icon and its fixed prefix drawn before the text. A number keeps
            // the characters FormModel.numberText keeps; others are dropped as they are typed.
            TextField {
                id: line
                objectName: visible ? "field_" + field.key : ""
                visible: field.oneLine
                Layout.fillWidth: true
                placeholderText: field.modelData.label
                inputMethodHints: field.type === FormModel.Email ? Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                : field.type === FormModel.Number ? Qt.ImhFormattedNumbersOnly
                                : field.type === FormModel.Link ? Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                                : Qt.ImhNone
                validator: field.type === FormModel.Number ? numberCharacters : null
                leftPadding: QavTheme.scheme.fieldPadding + (String(field.icon).length > 0 ? 32 : 0) + prefix.width
                text: field.value
                onTextEdited: fields.form.setValue(field.key, text)
                onAccepted: fields.accepted()
                IconImage {
                    visible: String(field.icon).length > 0
                    source: field.icon
                    x: QavTheme.scheme.fieldPadding
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    sourceSize.width: 20
                    sourceSize.height: 20
                    color: QavTheme.scheme.fieldIcon
                }
                RegularExpressionValidator {
                    id: numberCharacters
                    regularExpression: /[0-9.,-]*/
                }
                Label {
                    id: prefix
                    visible: text.length > 0
                    x: QavTheme.scheme.fieldPadding + (String(field.icon).length > 0 ? 32 : 0)
                    y: line.topPadding + (line.height - line.topPadding - line.bottomPadding - height) / 2
                    text: field.modelData.prefix
                    color: QavTheme.grey
                    font: line.font
                }
            }

            // Several lines, four high.
            ColumnLayout {
                visible: field.type === FormModel.MultiLine
                Layout.fillWidth: true
                spacing: 4
                Label {
                    text: field.modelData.label
                    color: area.activeFocus ? QavTheme.scheme.fieldBorderFocused : QavTheme.scheme.fieldLabel
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: area.font.pixelSize * 1.35 * 4 + 28
                    radius: 12
                    color: QavTheme.softTile
                    border.width: area.activeFocus ? 1 : 0
                    border.color: Qt.alpha(QavTheme.primary, 0.6)
                    ScrollView {
                        anchors.fill: parent
                        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                        TextArea {
                            id: area
                            objectName: visible ? "field_" + field.key : ""
                            text: field.value
                            color: QavTheme.ink
                            selectionColor: Qt.alpha(QavTheme.primary, 0.35)
                            selectedTextColor: color
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            padding: 12
                            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                            background: null
                            Accessible.name: field.modelData.label
                            onTextChanged: if (activeFocus) fields.form.setValue(field.key, text)
                            // Tab leaves the field instead of writing a tab.
                            KeyNavigation.priority: KeyNavigation.BeforeItem
                            Keys.onTabPressed: event => { nextItemInFocusChain().forceActiveFocus(); }
                        }
                    }
                }
            }

            // A colour: the swatches and the typed "#RRGGBB".
            ColumnLayout {
                visible: field.type === FormModel.Color
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: field.modelData.label
                    color: QavTheme.scheme.fieldLabel
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: fields.swatches
                        delegate: AbstractButton {
                            id: swatch
                            required property string modelData
                            objectName: "swatch_" + modelData
                            readonly property bool chosen: field.value.toUpperCase() === modelData
                            implicitWidth: 32
                            implicitHeight: 32
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: modelData
                            background: Rectangle {
                                radius: 16
                                color: swatch.modelData
                                border.width: swatch.chosen || swatch.visualFocus ? 3 : 0
                                border.color: swatch.visualFocus ? QavTheme.primary : QavTheme.ink
                            }
                            contentItem: IconImage {
                                visible: swatch.chosen
                                source: Icons.url("check")
                                color: "white"
                                sourceSize.width: 18
                                sourceSize.height: 18
                            }
                            onClicked: fields.form.setValue(field.key, modelData)
                        }
                    }
                }
                TextField {
                    id: hex
                    objectName: visible ? "field_" + field.key : ""
                    Layout.fillWidth: true
                    placeholderText: qsTr("Cor (#RRGGBB)")
                    text: field.value
                    onTextEdited: fields.form.setValue(field.key, text)
                    onAccepted: fields.accepted()
                }
            }

            // One of a few choices, the chosen one marked; Space or a click chooses.
            ColumnLayout {
                id: choiceRow
                visible: field.type === FormModel.Choice
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: field.modelData.label
                    color: QavTheme.scheme.fieldLabel
                    font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        id: choices
                        model: field.type === FormModel.Choice ? field.modelData.choices : []
                        delegate: AbstractButton {
                            id: choice
                            required property var modelData
                            objectName: "choice_" + modelData.value
                            readonly property bool chosen: field.value === modelData.value
                            focusPolicy: Qt.StrongFocus
                            leftPadding: 14
                            rightPadding: 16
                            topPadding: 8
                            bottomPadding: 8
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.text
                            Accessible.checkable: true
                            Accessible.checked: chosen
                            background: Rectangle {
                                radius: height / 2
                                color: choice.chosen ? Qt.alpha(QavTheme.primary, 0.14) : QavTheme.softTile
                                border.width: choice.chosen || choice.visualFocus ? 2 : 0
                                border.color: choice.visualFocus ? QavTheme.ink : QavTheme.primary
                            }
                            contentItem: Row {
                                spacing: 6
                                IconImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: choice.chosen
                                    width: 16
                                    height: 16
                                    sourceSize.width: 32
                                    sourceSize.height: 32
                                    source: Icons.url("check")
                                    color: QavTheme.primary
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: choice.modelData.text
                                    color: choice.chosen ? QavTheme.primary : QavTheme.inkSoft
                                    font.bold: choice.chosen
                                }
                            }
                            onClicked: fields.form.setValue(field.key, modelData.value)
                        }
                    }
                }
            }

            // A date: read-only, the calendar opens on a click, Enter or Space; a picked day is
            // written "yyyy-MM-dd", a cancelled calendar changes nothing.
            AbstractButton {
                id: dateBox
                objectName: visible ? "field_" + field.key : ""
                visible: field.type === FormModel.Date
                Layout.fillWidth: true
                padding: 0
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.ComboBox
                Accessible.name: field.modelData.label
                Accessible.description: field.value
                background: FieldBox {
                    focused: dateBox.activeFocus
                }
                contentItem: FieldContent {
                    icon: field.icon
                    label: field.modelData.label
                    labelColor: dateBox.activeFocus ? QavTheme.scheme.fieldBorderFocused : QavTheme.scheme.fieldLabel
                    text: field.value.length > 0 ? field.value : qsTr("Selecionar data")
                    textColor: field.value.length > 0 ? QavTheme.ink : QavTheme.grey
                }
                onClicked: picker.open()
                Keys.onReturnPressed: picker.open()
                Keys.onEnterPressed: picker.open()
                LazyPopup {
                    id: picker
                    host: dateBox
                    popup: Component {
                        DatePicker {
                            title: field.modelData.label
                            initialDate: fields.form.calendarStart(field.value)
                            firstDate: fields.form.firstDate
                            lastDate: fields.form.lastDate
                            onPicked: day => fields.form.setValue(field.key, day)
                        }
                    }
                }
            }

            // One of the list's values; none shown while the value is none of them.
            ComboBox {
                id: list
                objectName: visible ? "field_" + field.key : ""
                visible: field.type === FormModel.List
                Layout.fillWidth: true
                implicitHeight: 56
                padding: 0
                model: field.type === FormModel.List ? field.modelData.choices : []
                textRole: "text"
                valueRole: "value"
                // `count` re-reads the index once the options are in.
                currentIndex: field.type === FormModel.List && count > 0 ? indexOfValue(field.value) : -1
                Accessible.name: field.modelData.label
                onActivated: index => fields.form.setValue(field.key, valueAt(index))
                background: FieldBox {
                    focused: list.activeFocus
                }
                contentItem: FieldContent {
                    rightPadding: 28
                    icon: field.icon
                    label: field.modelData.label
                    labelColor: list.activeFocus ? QavTheme.scheme.fieldBorderFocused : QavTheme.scheme.fieldLabel
                    text: list.currentIndex >= 0 ? list.displayText : ""
                    textColor: QavTheme.ink
                }
                indicator: IconImage {
                    x: list.width - width - 12
                    y: (list.height - height) / 2
                    width: 24
                    height: 24
                    sourceSize.width: 24
                    sourceSize.height: 24
                    source: Icons.url("arrow_drop_down")
                    color: QavTheme.scheme.fieldIcon
                }
            }

            // A switch, titled with the label; a click on the title toggles it too.
            RowLayout {
                visible: field.type === FormModel.Checkbox
                Layout.fillWidth: true
                Layout.minimumHeight: 48
                spacing: 12
                Label {
                    Layout.fillWidth: true
                    text: field.modelData.label
                    color: QavTheme.ink
                    wrapMode: Text.WordWrap
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            toggle.toggle();
                            toggle.toggled();
                        }
                    }
                }
                Switch {
                    id: toggle
                    objectName: visible ? "field_" + field.key : ""
                    checked: field.value === "true"
                    Accessible.name: field.modelData.label
                    indicator: Rectangle {
                        implicitWidth: 44
                        implicitHeight: 24
                        x: toggle.leftPadding
                        y: (toggle.height - height) / 2
                        radius: 12
                        color: toggle.checked ? QavTheme.primary : QavTheme.handle
                        border.width: toggle.visualFocus ? 2 : 0
                        border.color: QavTheme.ink
                        Rectangle {
                            x: toggle.checked ? parent.width - width - 3 : 3
                            y: 3
                            width: 18
                            height: 18
                            radius: 9
                            color: "white"
                            Behavior on x { NumberAnimation { duration: 120 } }
                        }
                    }
                    onToggled: fields.form.setValue(field.key, checked ? "true" : "false")
                }
            }

            Label {
                objectName: "error_" + field.key
                Layout.fillWidth: true
                visible: field.error.length > 0
                text: field.error
                color: QavTheme.error
                wrapMode: Text.WordWrap
                font.pixelSize: Math.round(12 * QavVozuApp.textScale)
            }
        }
    }
    // qmllint enable unqualified

    // The look of the style's text field, for the fields that are not typed into.
    component FieldBox: Rectangle {
        property bool focused: false
        implicitWidth: 200
        implicitHeight: 56
        radius: QavTheme.scheme.fieldRadius
        color: QavTheme.scheme.fieldFill
        border.width: focused ? QavTheme.scheme.fieldBorderFocusedWidth : QavTheme.scheme.fieldBorderWidth
        border.color: focused ? QavTheme.scheme.fieldBorderFocused : QavTheme.scheme.fieldBorder
    }
    // Icon, the label risen above the value, as in a filled text field.
    component FieldContent: Item {
        id: content
        property url icon
        property string label
        property color labelColor
        property string text
        property color textColor
        property real rightPadding: 0
        implicitHeight: 56
        IconImage {
            id: contentIcon
            visible: String(content.icon).length > 0
            x: QavTheme.scheme.fieldPadding
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize.width: 20
            sourceSize.height: 20
            source: content.icon
            color: QavTheme.scheme.fieldIcon
        }
        Label {
            x: QavTheme.scheme.fieldPadding + (contentIcon.visible ? 32 : 0)
            y: 6
            width: content.width - x - QavTheme.scheme.fieldPadding - content.rightPadding
            text: content.label
            color: content.labelColor
            elide: Text.ElideRight
            font.pixelSize: Math.round(12 * QavVozuApp.textScale)
        }
        Label {
            // The text field's padding: 8 more above for the label, 4 less below.
            readonly property int above: QavTheme.scheme.fieldPadding + 8
            readonly property int below: QavTheme.scheme.fieldPadding - 4
            x: QavTheme.scheme.fieldPadding + (contentIcon.visible ? 32 : 0)
            y: above + (content.height - above - below - height) / 2
            width: content.width - x - QavTheme.scheme.fieldPadding - content.rightPadding
            text: content.text
            color: content.textColor
            elide: Text.ElideRight
            font.pixelSize: Math.round(15 * QavVozuApp.textScale)
        }
    }

    // A day from a month grid. The arrows move the day (up and down a week), Page Up and Page Down
    // the month, with Shift the year; Enter or "OK" picks it, "Cancelar" or Escape leaves the
    // value as it was.
    component DatePicker: QavDialog {
        id: dialog
        objectName: "datePicker"
        property string initialDate
        property string firstDate
        property string lastDate
        signal picked(string day)
        width: 350
        padding: 24
        bottomPadding: 0
        topPadding: 8
        onOpened: grid.forceActiveFocus(Qt.TabFocusReason)

        function pick() {
            const day = calendar.chosen;
            dialog.close();
            dialog.picked(day);
        }

        SnoozeCalendar {
            id: calendar
            Component.onCompleted: calendar.reset(dialog.initialDate, dialog.firstDate, dialog.lastDate)
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 6
            Label {
                objectName: "chosenDateText"
                Layout.fillWidth: true
                text: calendar.chosenText
                font.pixelSize: Math.round(20 * QavVozuApp.textScale)
                font.bold: true
                color: QavTheme.primary
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "shownMonthText"
                    Layout.fillWidth: true
                    text: calendar.monthText
                    font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                    font.weight: Font.DemiBold
                    color: QavTheme.ink
                }
                IconButton {
                    objectName: "previousMonthButton"
                    tip: qsTr("Mês anterior")
                    tint: QavTheme.inkSoft
                    icon.source: Icons.url("chevron_left")
                    focusPolicy: Qt.NoFocus
                    enabled: calendar.canShowPrevious
                    onClicked: calendar.showMonth(-1)
                }
                IconButton {
                    objectName: "nextMonthButton"
                    tip: qsTr("Próximo mês")
                    tint: QavTheme.inkSoft
                    icon.source: Icons.url("chevron_right")
                    focusPolicy: Qt.NoFocus
                    enabled: calendar.canShowNext
                    onClicked: calendar.showMonth(1)
                }
            }
            Grid {
                id: grid
                objectName: "dayGrid"
                Layout.alignment: Qt.AlignHCenter
                columns: 7
                focus: true
                Accessible.role: Accessible.Table
                Accessible.name: calendar.chosenText
                Keys.onPressed: event => {
                    const years = event.modifiers & Qt.ShiftModifier ? 12 : 1;
                    switch (event.key) {
                    case Qt.Key_Left: calendar.moveDays(-1); break;
                    case Qt.Key_Right: calendar.moveDays(1); break;
                    case Qt.Key_Up: calendar.moveDays(-7); break;
                    case Qt.Key_Down: calendar.moveDays(7); break;
                    case Qt.Key_PageUp: calendar.moveMonths(-years); break;
                    case Qt.Key_PageDown: calendar.moveMonths(years); break;
                    case Qt.Key_Return:
                    case Qt.Key_Enter: dialog.pick(); break;
                    default: return;
                    }
                    event.accepted = true;
                }

                Repeater {
                    model: ["D", "S", "T", "Q", "Q", "S", "S"]
                    delegate: Label {
                        required property string modelData
                        width: 42
                        height: 24
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        color: QavTheme.grey
                        font.pixelSize: Math.round(12 * QavVozuApp.textScale)
                        font.weight: Font.DemiBold
                    }
                }
                Repeater {
                    model: calendar.days
                    onItemAdded: (index, item) => {
                        item.clicked.connect(() => calendar.choose(item.modelData.iso));
                        item.doubleClicked.connect(() => {
                            calendar.choose(item.modelData.iso);
                            dialog.pick();
                        });
                    }
                    delegate: AbstractButton {
                        id: day
                        required property var modelData
                        objectName: "day_" + modelData.iso
                        width: 42
                        height: 38
                        enabled: day.modelData.enabled
                        focusPolicy: Qt.NoFocus
                        background: Rectangle {
                            anchors.centerIn: parent
                            width: 34
                            height: 34
                            radius: 17
                            color: day.modelData.selected ? QavTheme.primary
                                 : day.hovered && day.enabled ? Qt.alpha(QavTheme.primary, 0.1) : "transparent"
                            // The keyboard's place.
                            Rectangle {
                                visible: day.modelData.selected && grid.activeFocus
                                anchors.fill: parent
                                anchors.margins: -3
                                radius: width / 2
                                color: "transparent"
                                border.width: 2
                                border.color: Qt.alpha(QavTheme.primary, 0.45)
                            }
                        }
                        contentItem: Label {
                            text: day.modelData.day
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                            font.weight: day.modelData.selected ? Font.DemiBold : Font.Normal
                            color: day.modelData.selected ? "white"
                                 : !day.enabled ? QavTheme.handle
                                 : day.modelData.inMonth ? QavTheme.ink : QavTheme.grey
                        }
                    }
                }
            }
        }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            background: null
            padding: 12
            Button {
                objectName: "pickerCancel"
                text: qsTr("Cancelar")
                flat: true
                focusPolicy: Qt.NoFocus
                onClicked: dialog.close()
            }
            Button {
                objectName: "pickerOk"
                text: qsTr("OK")
                flat: true
                font.bold: true
                focusPolicy: Qt.NoFocus
                onClicked: dialog.pick()
            }
        }
    }
}
