import QtQuick
import QtQuick.Controls

// The rows of a picker dialog (teams, accounts); a row reports its value through `picked`.
ListView {
    signal picked(var value)
    clip: true
    ScrollBar.vertical: ScrollBar {}
}
