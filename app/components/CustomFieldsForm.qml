import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// The custom attributes of a record as the fields of its form, or "Nenhum campo personalizado"
// when the account defines none for the record. It does not scroll: the screen around it does,
// and sizes it by its implicit height.
ColumnLayout {
    id: host
    property CustomFields fields
    signal accepted()
    spacing: 0

    function focusFirst() {
        formFields.focusFirst();
    }

    FormFields {
        id: formFields
        objectName: "customFields"
        Layout.fillWidth: true
        visible: host.fields !== null && host.fields.count > 0
        form: host.fields ? host.fields.form : null
        onAccepted: host.accepted()
    }
    Label {
        objectName: "noCustomFields"
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        visible: host.fields !== null && host.fields.count === 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Nenhum campo personalizado")
        color: QavTheme.grey
    }
}
