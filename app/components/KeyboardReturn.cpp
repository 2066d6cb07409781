/*
 * Returns keyboard focus to an item after a popup closes, but only when focus is unset, on a
 * hidden item or on the content item.
 */
#include "KeyboardReturn.h"

#include <QQuickItem>
#include <QQuickWindow>

void KeyboardReturn::giveBack(QQuickItem *to) {
    if (!to || !to->isVisible() || !to->window())
        return;
    const QQuickWindow *window = to->window();
    const QQuickItem *now = window->activeFocusItem();
    if (!now || !now->isVisible() || now == window->contentItem())
        to->forceActiveFocus();
}
