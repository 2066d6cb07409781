import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// "Escolher data/hora": a date picker, then a time picker, in one dialog. Days from today to a
// year ahead; the arrows move the day (up and down a week), Page Up and Page Down the month,
// Enter goes on; in the time picker the hour and the minute are typed or stepped with the arrows,
// and "Voltar" or Alt+Left goes back to the date, which stays chosen. Escape or "Cancelar" at
// either step ends it without snoozing.
QavDialog {
    id: picker
    objectName: "snoozePicker"
    property ConversationActions actions
    // {initialDate, firstDate, lastDate, hour, minute}, dates as "yyyy-MM-dd".
    property var range: actions ? actions.customSnoozeRange() : ({})
    property int step: 0 // 0: date, 1: time
    // The time starts at the range's once; back at the date and on again, it is kept.
    property bool timeShown: false

    SnoozeCalendar {
        id: calendar
        Component.onCompleted: calendar.reset(picker.range.initialDate, picker.range.firstDate, picker.range.lastDate)
    }

    title: step === 0 ? qsTr("Escolher data") : qsTr("Escolher hora")
    width: 350
    padding: 24
    bottomPadding: 0
    topPadding: 8
    onOpened: grid.forceActiveFocus(Qt.TabFocusReason)
    onClosed: picker.destroy()

    function toTime() {
        step = 1;
        if (!timeShown) {
            hourBox.value = range.hour;
            minuteBox.value = range.minute;
            timeShown = true;
        }
        hourBox.forceActiveFocus(Qt.TabFocusReason);
    }
    function toDate() {
        hourBox.commit();
        minuteBox.commit();
        step = 0;
        grid.forceActiveFocus(Qt.TabFocusReason);
    }
    function finish() {
        const actions = picker.actions;
        const day = calendar.chosen;
        hourBox.commit();
        minuteBox.commit();
        const hour = hourBox.value;
        const minute = minuteBox.value;
        picker.close();
        if (actions)
            actions.snoozeAt(day, hour, minute);
    }

    ColumnLayout {
        anchors.fill: parent

        // ---- date ----
        ColumnLayout {
            visible: picker.step === 0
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
                    switch (event.key) {
                    case Qt.Key_Left: calendar.moveDays(-1); break;
                    case Qt.Key_Right: calendar.moveDays(1); break;
                    case Qt.Key_Up: calendar.moveDays(-7); break;
                    case Qt.Key_Down: calendar.moveDays(7); break;
                    case Qt.Key_PageUp: calendar.moveMonths(-1); break;
                    case Qt.Key_PageDown: calendar.moveMonths(1); break;
                    case Qt.Key_Return:
                    case Qt.Key_Enter: picker.toTime(); break;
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
                            picker.toTime();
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
                            border.width: day.modelData.today && !day.modelData.selected ? 1 : 0
                            border.color: QavTheme.primary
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
                            font.weight: day.modelData.selected || day.modelData.today ? Font.DemiBold : Font.Normal
                            color: day.modelData.selected ? "white"
                                 : !day.enabled ? QavTheme.handle
                                 : day.modelData.inMonth ? QavTheme.ink : QavTheme.grey
                        }
                    }
                }
            }
        }

        // ---- time ----
        ColumnLayout {
            visible: picker.step === 1
            spacing: 12
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier) {
                    picker.toDate();
                    event.accepted = true;
                }
            }
            Label {
                Layout.fillWidth: true
                text: calendar.chosenText
                font.pixelSize: Math.round(14 * QavVozuApp.textScale)
                color: QavTheme.inkMuted
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                TimeBox {
                    id: hourBox
                    objectName: "hourBox"
                    to: 23
                    times: calendar
                    Accessible.name: qsTr("Hora")
                    onConfirmed: picker.finish()
                }
                Label {
                    text: ":"
                    font.pixelSize: Math.round(30 * QavVozuApp.textScale)
                    font.bold: true
                    color: QavTheme.ink
                }
                TimeBox {
                    id: minuteBox
                    objectName: "minuteBox"
                    to: 59
                    times: calendar
                    Accessible.name: qsTr("Minuto")
                    onConfirmed: picker.finish()
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        Button {
            objectName: "pickerBack"
            visible: picker.step === 1
            text: qsTr("Voltar")
            flat: true
            focusPolicy: Qt.NoFocus
            onClicked: picker.toDate()
        }
        Button {
            objectName: "pickerCancel"
            text: qsTr("Cancelar")
            flat: true
            focusPolicy: Qt.NoFocus
            onClicked: picker.close()
        }
        Button {
            objectName: "pickerOk"
            text: picker.step === 0 ? qsTr("Próximo") : qsTr("OK")
            flat: true
            font.bold: true
            focusPolicy: Qt.NoFocus
            onClicked: picker.step === 0 ? picker.toTime() : picker.finish()
        }
    }

    // Two digits, typed over the whole field (a number past the box's top becomes the top) or
    // stepped with the arrows and the wheel, with wrap-around; Enter confirms.
    component TimeBox: SpinBox {
        id: box
        from: 0
        wrap: true
        editable: true
        implicitWidth: 130
        font.pixelSize: Math.round(30 * QavVozuApp.textScale)
        inputMethodHints: Qt.ImhDigitsOnly
        validator: IntValidator {
            bottom: box.from
            top: box.to
        }
        textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
        valueFromText: (text, locale) => box.parsed(text)
        // The picker's calendar, which reads what is typed.
        required property SnoozeCalendar times
        signal confirmed()

        function parsed(text: string): int {
            return box.times.typedTime(text, box.value, box.from, box.to);
        }
        // What is typed counts from now on, shown with its two digits again.
        function commit() {
            const input = box.contentItem as TextInput;
            box.value = box.parsed(input.text);
            input.text = Qt.binding(() => box.displayText);
        }

        contentItem: TextInput {
            objectName: box.objectName + "Input"
            z: 2
            text: box.displayText
            font: box.font
            color: QavTheme.ink
            selectionColor: QavTheme.primary
            selectedTextColor: "white"
            horizontalAlignment: Qt.AlignHCenter
            verticalAlignment: Qt.AlignVCenter
            maximumLength: 2
            validator: box.validator
            inputMethodHints: box.inputMethodHints
            Accessible.name: box.Accessible.name
            onActiveFocusChanged: {
                if (activeFocus)
                    selectAll();
                else
                    box.commit();
            }
            // The keyboard's place.
            Rectangle {
                anchors.fill: parent
                visible: parent.activeFocus
                color: "transparent"
                border.width: 2
                border.color: QavTheme.primary
            }
        }
        // Steps from what is typed, not from the value before it.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                box.commit();
            event.accepted = false;
        }
        Keys.onReturnPressed: {
            box.commit();
            box.confirmed();
        }
        Keys.onEnterPressed: {
            box.commit();
            box.confirmed();
        }
    }
}
