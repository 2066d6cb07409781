import QtQuick

// One section's cards in a wrapping grid; a chosen card reaches its section through this grid.
GridView {
    signal chosen(string route)
    interactive: false
    cellWidth: 120
    cellHeight: 124
    // Every card visible at once: the menu scrolls as a whole.
    implicitHeight: Math.ceil(count / Math.max(1, Math.floor(width / cellWidth))) * cellHeight
}
