import QtQuick

// The menu's sections one under the other; a chosen card reaches the menu through this list.
ListView {
    signal chosen(string route)
    spacing: 6
}
