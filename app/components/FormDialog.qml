import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// The dialog of a form: one control per field description of `form` (a line, an e-mail address,
// a text of several lines, a colour, one of a few choices), each with its sentence under it when
// it does not pass, the failure of the last save above the buttons, and a save button that turns
// into a spinner while the save runs.
// What the agent types goes straight into the form, so a failed save keeps it.
QavDialog {
    id: dialog
    objectName: "formDialogPopup"
    required property FormModel form
    signal saveRequested()
    parent: Overlay.overlay
    title: form.title
    width: Math.min(parent ? parent.width - 48 : 480, 480)

    // The swatches offered for a colour field; any "#RRGGBB" may be typed too.
    readonly property var swatches: ["#6C5CE7", "#1F93FF", "#00B894", "#FDCB6E", "#E17055", "#E11D48",
                                     "#D63384", "#636E72"]

    onOpened: {
        const first = fields.itemAt(0);
        if (first)
            first.focusInput();
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 14

        // The delegates reach the dialog by its id (qmllint 6.4 has no bound component scope).
        // qmllint disable unqualified
        Repeater {
            id: fields
            model: dialog.form.fields
            delegate: ColumnLayout {
                id: field
                required property var modelData
                readonly property string key: modelData.key
                readonly property string error: dialog.form.errors[key] ?? ""
                Layout.fillWidth: true
                spacing: 4

                function focusInput() {
                    if (line.visible)
                        line.forceActiveFocus();
                    else if (area.visible)
                        area.forceActiveFocus();
                    else if (choiceRow.visible)
                        (choices.itemAt(0) as Item)?.forceActiveFocus();
                    else
                        hex.forceActiveFocus();
                }

                // One line, with its fixed prefix drawn before the text.
                TextField {
                    id: line
                    objectName: "field_" + field.key
                    visible: field.modelData.type === FormModel.Text || field.modelData.type === FormModel.Email
                    Layout.fillWidth: true
                    placeholderText: field.modelData.label
                    inputMethodHints: field.modelData.type === FormModel.Email
                                      ? Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase : Qt.ImhNone
                    leftPadding: QavTheme.scheme.fieldPadding + prefix.width
                    text: dialog.form.values[field.key] ?? ""
                    onTextEdited: dialog.form.setValue(field.key, text)
                    onAccepted: dialog.saveRequested()
                    Label {
                        id: prefix
                        visible: text.length > 0
                        x: QavTheme.scheme.fieldPadding
                        y: line.topPadding + (line.height - line.topPadding - line.bottomPadding - height) / 2
                        text: field.modelData.prefix
                        color: QavTheme.grey
                        font: line.font
                    }
                }

                // Several lines, four high.
                ColumnLayout {
                    visible: field.modelData.type === FormModel.MultiLine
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
                                objectName: "field_" + field.key
                                text: dialog.form.values[field.key] ?? ""
                                color: QavTheme.ink
                                selectionColor: Qt.alpha(QavTheme.primary, 0.35)
                                selectedTextColor: color
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                padding: 12
                                font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                                background: null
                                Accessible.name: field.modelData.label
                                onTextChanged: if (activeFocus) dialog.form.setValue(field.key, text)
                                // Tab leaves the field instead of writing a tab.
                                KeyNavigation.priority: KeyNavigation.BeforeItem
                                Keys.onTabPressed: event => { nextItemInFocusChain().forceActiveFocus(); }
                            }
                        }
                    }
                }

                // A colour: the swatches and the typed "#RRGGBB".
                ColumnLayout {
                    visible: field.modelData.type === FormModel.Color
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
                            model: dialog.swatches
                            delegate: AbstractButton {
                                id: swatch
                                required property string modelData
                                objectName: "swatch_" + modelData
                                readonly property bool chosen:
                                    String(dialog.form.values[field.key] ?? "").toUpperCase() === modelData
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
                                onClicked: dialog.form.setValue(field.key, modelData)
                            }
                        }
                    }
                    TextField {
                        id: hex
                        objectName: "field_" + field.key
                        Layout.fillWidth: true
                        placeholderText: qsTr("Cor (#RRGGBB)")
                        text: dialog.form.values[field.key] ?? ""
                        onTextEdited: dialog.form.setValue(field.key, text)
                        onAccepted: dialog.saveRequested()
                    }
                }

                // One of a few choices, the chosen one marked; Space or a click chooses.
                ColumnLayout {
                    id: choiceRow
                    visible: field.modelData.type === FormModel.Choice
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
                            model: field.modelData.choices ?? []
                            delegate: AbstractButton {
                                id: choice
                                required property var modelData
                                objectName: "choice_" + modelData.value
                                readonly property bool chosen: dialog.form.values[field.key] === modelData.value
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
                                onClicked: dialog.form.setValue(field.key, modelData.value)
                            }
                        }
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

        Label {
            objectName: "formFailure"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.form.failure
            color: QavTheme.error
            wrapMode: Text.WordWrap
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 20
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 8
            Button {
                objectName: "formCancel"
                flat: true
                text: qsTr("Cancelar")
                onClicked: dialog.reject()
            }
            PrimaryButton {
                objectName: "formSave"
                Layout.fillWidth: false
                text: dialog.form.saveText
                busy: dialog.form.busy
                onClicked: dialog.saveRequested()
            }
        }
    }
}
