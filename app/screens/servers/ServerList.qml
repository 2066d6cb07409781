import QtQuick

// The list of server cards; delegates report gestures through these signals because a
// delegate cannot reach the page's objects by id.
ListView {
    signal removeClicked(string serverId)
    signal accountClicked(string serverId, double accountId)
}
