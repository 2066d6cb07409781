import QtQuick
import QtQuick.Controls
import QtTest

// A spinner stops the moment it is no longer running or shown: the app hides its spinners with
// their items, and a spinner fading out unseen had the window draw frames that showed nothing.
Item {
    id: root
    width: 200
    height: 200
    property bool busy: true

    // As the app's spinners are: hidden with the item.
    BusyIndicator {
        id: hidden
        visible: root.busy
        running: visible
    }
    // Stopped and left in place.
    BusyIndicator {
        id: stopped
        x: 100
        running: root.busy
    }

    TestCase {
        name: "Spinner"
        when: windowShown

        function test_stopsAtOnce_data() {
            return [{tag: "hidden with its item", spinner: hidden}, {tag: "stopped in place", spinner: stopped}];
        }
        function test_stopsAtOnce(data) {
            root.busy = true;
            tryVerify(() => data.spinner.contentItem.visible && data.spinner.contentItem.opacity === 1);
            root.busy = false;
            // No fade: the turning spinner is gone before the next frame.
            compare(data.spinner.contentItem.opacity, 0);
            verify(!data.spinner.contentItem.visible);
        }
    }
}
