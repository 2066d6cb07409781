import QtQuick
import QtQuick.Controls

// Canned-response rows; a row reports its content through `picked`. `dark` follows the chat.
ListView {
    id: list
    property bool dark: false
    signal picked(string content)

    function pickFirst() {
        if (count > 0)
            picked(model[0].content);
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    ScrollBar.vertical: ScrollBar {}

    delegate: CannedRow {
        id: suggestion
        width: ListView.view.width
        dark: (suggestion.ListView.view as CannedList).dark
        Keys.onReturnPressed: suggestion.picked(suggestion.content)
        Keys.onEnterPressed: suggestion.picked(suggestion.content)
        onPicked: content => (suggestion.ListView.view as CannedList).picked(content)
    }
}
