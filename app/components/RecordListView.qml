import QtQuick

// The list of a list page; its rows (ListRow) report a record opened with `activated`.
ListView {
    signal activated(var id)
}
