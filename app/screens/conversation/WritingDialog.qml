import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu

// A larger place to write: starts from the composer text; "Enviar" sends what was written,
// "Fechar" (or Escape, or a click outside) puts it back in the composer.
QavDialog {
    id: dialog
    objectName: "writingDialog"
    required property Composer composer
    property bool sendOnClose: false

    function openWith(text) {
        area.text = text;
        sendOnClose = false;
        open();
    }

    parent: Overlay.overlay
    title: qsTr("Escrever mensagem")
    width: Math.min(640, parent ? parent.width - 80 : 640)
    height: Math.min(460, parent ? parent.height - 80 : 460)
    padding: 20
    topPadding: 12
    bottomPadding: 16

    background: Rectangle {
        radius: 16
        color: "white"
    }

    onOpened: {
        area.forceActiveFocus();
        area.cursorPosition = area.length;
    }
    onClosed: {
        dialog.composer.finishWriting(area.text, dialog.sendOnClose);
        area.text = "";
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 12
            color: QavTheme.softTile
            border.width: area.activeFocus ? 1 : 0
            border.color: Qt.alpha(QavTheme.primary, 0.6)

            ScrollView {
                anchors.fill: parent
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                TextArea {
                    id: area
                    objectName: "writingArea"
                    placeholderText: qsTr("Digite seu texto…")
                    placeholderTextColor: QavTheme.inkHint
                    color: QavTheme.ink
                    selectionColor: Qt.alpha(QavTheme.primary, 0.35)
                    selectedTextColor: color
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    padding: 14
                    font.pixelSize: Math.round(15 * QavVozuApp.textScale)
                    background: null
                    Accessible.name: placeholderText
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            IconButton {
                objectName: "writingTranscribe"
                tip: qsTr("Gravar e transcrever (Groq)")
                // Recording and transcription are not available yet.
                enabled: false
                opacity: 0.45
                icon.source: Icons.url("record_voice_over")
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "writingClose"
                flat: true
                text: qsTr("Fechar")
                onClicked: dialog.close()
            }
            Button {
                objectName: "writingSend"
                text: qsTr("Enviar")
                icon.source: Icons.url("send")
                onClicked: {
                    dialog.sendOnClose = true;
                    dialog.close();
                }
            }
        }
    }
}
