import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import QavVozu

// Connects a new server: address and token, validation against the profile, then saving.
// Answers the servers screen that opened it only when a server was saved.
Page {
    id: page
    objectName: "addServerPage"
    property ServersScreen servers
    background: Rectangle { color: QavTheme.background }

    AddServerScreen {
        id: screen
        onSaved: {
            if (page.servers)
                page.servers.addServerAnswered(true);
            page.StackView.view.pop();
        }
        onUnencryptedConfirmationNeeded: unencryptedDialog.open()
    }

    // The linter of Qt 6.4 cannot resolve this page's ids inside a component handed to another type,
    // though QML does.
    // qmllint disable unqualified
    LazyPopup {
        id: unencryptedDialog
        objectName: "unencryptedDialog"
        host: page
        popup: Component {
            UnencryptedDialog {
                addServer: screen
            }
        }
    }
    // qmllint enable unqualified

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            // Header panel
            Item {
                Layout.fillWidth: true
                implicitHeight: headerColumn.implicitHeight + 56

                DiagonalGradient {
                    anchors.fill: parent
                    bottomRadius: 32
                }
                IconButton {
                    objectName: "backButton"
                    x: 12
                    y: 12
                    tint: "white"
                    icon.source: Icons.url("arrow_back")
                    tip: qsTr("Voltar")
                    onClicked: page.StackView.view.pop()
                }
                ColumnLayout {
                    id: headerColumn
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 28
                    width: Math.min(parent.width - 112, 560)
                    spacing: 0
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 72
                        implicitHeight: 72
                        radius: 20
                        color: "white"
                        Image {
                            anchors.centerIn: parent
                            width: 52
                            height: 52
                            source: "qrc:/qt/qml/QavVozu/assets/images/qav_logo.png"
                            sourceSize.width: 104
                            sourceSize.height: 104
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            Accessible.role: Accessible.Graphic
                            Accessible.name: qsTr("Logotipo QAV VOZU")
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Conectar servidor")
                        color: "white"
                        font.pixelSize: Math.round(24 * QavVozuApp.textScale)
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Informe a URL e o token do seu Chatwoot.\nO app valida e lista suas contas.")
                        color: Qt.rgba(1, 1, 1, 0.85)
                        lineHeight: 1.15
                        wrapMode: Text.WordWrap
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                Layout.preferredWidth: Math.min(flick.width - 32, 560)
                Layout.maximumWidth: Math.min(flick.width - 32, 560)
                spacing: 16

                Frame {
                    Layout.fillWidth: true
                    background: CardBackground {}
                    ColumnLayout {
                        width: parent.width
                        spacing: 12
                        FormField {
                            id: addressField
                            objectName: "addressField"
                            Layout.fillWidth: true
                            placeholderText: qsTr("URL do servidor")
                            hint: screen.addressHint
                            leadingIcon: Icons.url("server")
                            text: screen.address
                            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            onTextEdited: screen.address = text
                            KeyNavigation.tab: tokenField
                        }
                        FormField {
                            id: tokenField
                            objectName: "tokenField"
                            Layout.fillWidth: true
                            focus: true
                            placeholderText: qsTr("Token de acesso")
                            leadingIcon: Icons.url("key")
                            echoMode: TextInput.Password
                            passwordCharacter: "•"
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            text: screen.token
                            onTextEdited: screen.token = text
                            onAccepted: screen.validate()
                        }
                    }
                }

                PrimaryButton {
                    objectName: "validateButton"
                    text: qsTr("Validar e listar contas")
                    icon.source: Icons.url("search")
                    busy: screen.busy
                    onClicked: screen.validate()
                }

                Rectangle {
                    objectName: "errorBox"
                    visible: screen.error.length > 0
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: 12
                    color: Qt.tint("white", Qt.alpha(QavTheme.error, 0.08))
                    border.color: QavTheme.error
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        IconImage {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            sourceSize.width: 22
                            sourceSize.height: 22
                            source: Icons.url("error")
                            color: QavTheme.error
                        }
                        Label {
                            objectName: "errorText"
                            Layout.fillWidth: true
                            text: screen.error
                            color: QavTheme.error
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                Frame {
                    objectName: "profileCard"
                    visible: screen.hasProfile
                    Layout.fillWidth: true
                    background: CardBackground {}
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        RowLayout {
                            spacing: 10
                            IconImage {
                                Layout.preferredWidth: 26
                                Layout.preferredHeight: 26
                                sourceSize.width: 26
                                sourceSize.height: 26
                                source: Icons.url("check_circle")
                                color: QavTheme.success
                            }
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Olá, %1").arg(screen.profileName)
                                font.bold: true
                                font.pixelSize: Math.round(17 * QavVozuApp.textScale)
                                color: QavTheme.ink
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            Layout.topMargin: 4
                            text: qsTr("Contas encontradas:")
                            color: QavTheme.grey
                            font.pixelSize: Math.round(13 * QavVozuApp.textScale)
                        }
                        Repeater {
                            model: screen.accounts
                            delegate: RowLayout {
                                id: accountLine
                                required property string name
                                Layout.fillWidth: true
                                spacing: 12
                                IconImage {
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 20
                                    sourceSize.width: 20
                                    sourceSize.height: 20
                                    source: Icons.url("business")
                                    color: QavTheme.primary
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: accountLine.name
                                    color: QavTheme.ink
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                PrimaryButton {
                    objectName: "saveButton"
                    visible: screen.hasProfile
                    text: screen.saveText
                    icon.source: Icons.url("check")
                    onClicked: screen.save()
                }
            }
        }
    }
}
