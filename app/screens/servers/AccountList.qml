import QtQuick

// The account lines of one server card; a line reports its tap through `picked`.
ListView {
    signal picked(double accountId)
}
