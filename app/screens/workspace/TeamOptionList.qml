import QtQuick
import QtQuick.Controls

// The rows of the team picker; a row reports its value through `picked`.
ListView {
    signal picked(var value)
    clip: true
    ScrollBar.vertical: ScrollBar {}
}
