import QtQuick
import QtQuick.Controls
import QtTest
import QavVozu

// With empty stores the gate leads to the servers screen's empty state.
Item {
    width: 900
    height: 700

    Gate { id: gate; anchors.fill: parent }

    TestCase {
        name: "GateView"
        when: windowShown

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_firstStartShowsServersScreen() {
            tryVerify(() => findByName(gate, "serversPage") !== null, 5000)
            verify(findByName(gate, "unlockPage") === null)
            verify(findByName(gate, "addServerButton") !== null)
        }
    }
}
