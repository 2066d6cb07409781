import QtQuick

// The list of a list page; its rows (ListRow) report a record opened with `activated`.
ListView {
    // A search swaps many rows at once: the rows that leave are kept for those that come in
    // (ListRow hides itself while it waits).
    reuseItems: true
    signal activated(var id)
}
