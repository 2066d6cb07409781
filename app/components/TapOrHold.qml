import QtQuick

// A tap or a press held long, never both: Qt 6.4 still reports the tap when a long press ends,
// which would undo what the long press just did.
TapHandler {
    id: handler
    signal tap()
    signal hold()
    property bool held: false
    onPressedChanged: {
        if (handler.pressed)
            handler.held = false;
    }
    onLongPressed: {
        handler.held = true;
        handler.hold();
    }
    onTapped: {
        if (!handler.held)
            handler.tap();
    }
}
