import QtQuick
import QavVozu

// A menu, sheet or dialog made when it opens and destroyed once it has closed: the agent keeps
// the workspace open all day and uses each of them now and then, so none of them is kept in
// memory in between.
QtObject {
    id: lazy

    // The popup; made with `host` as its parent.
    property Component popup
    property Item host
    // The popup while it exists (open, or closing).
    property var instance: null
    readonly property bool opened: instance !== null && instance.opened

    function make() {
        if (lazy.instance === null) {
            // The keyboard goes back where it was when the popup closes, unless something opened
            // over it has taken it.
            const before = lazy.host ? lazy.host.Window.activeFocusItem : null;
            const made = lazy.popup.createObject(lazy.host);
            made.closed.connect(() => {
                // A window closed with the popup open destroys this object first.
                if (lazy && lazy.instance === made)
                    lazy.instance = null;
                KeyboardReturn.giveBack(before);
                made.destroy();
            });
            lazy.instance = made;
        }
        return lazy.instance;
    }

    function open() {
        lazy.make().open();
    }

    // A menu just below `item`, its left edge or, with `rightAligned`, its right edge on the item's.
    function popupBelow(item: Item, rightAligned: bool) {
        const menu = lazy.make();
        menu.popup(item, rightAligned ? item.width - menu.width : 0, item.height);
    }

    function close() {
        if (lazy.instance !== null)
            lazy.instance.close();
    }
}
