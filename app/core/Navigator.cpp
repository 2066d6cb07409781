#include "Navigator.h"

#include <QKeyEvent>
#include <QQuickWindow>

Navigator::Navigator(QObject *parent)
    : QObject(parent) {}

Navigator *Navigator::instance() {
    static Navigator *nav = new Navigator();
    return nav;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Navigator::setStack(QQuickItem *stack) {
    if (stack == m_stack)
        return;
    m_stack = stack;
    // Escape works wherever the stack is shown, whoever made the window.
    if (stack) {
        if (stack->window())
            attachWindow(stack->window());
        connect(stack, &QQuickItem::windowChanged, this, [this](QQuickWindow *w) {
            if (w)
                attachWindow(w);
        });
    }
    Q_EMIT stackChanged();
}

void Navigator::popupOpened(QObject *popup) {
    popupClosed(popup);
    m_popups.append(popup);
}

void Navigator::popupClosed(QObject *popup) {
    m_popups.removeIf([popup](const QPointer<QObject> &p) { return !p || p == popup; });
}

namespace {
bool isOpenPopup(const QObject *o) {
    return o && o->inherits("QQuickPopup") && o->property("visible").toBool();
}

// Where an open popup sits in the window's overlay, which stacks the later opened above; -1 when
// it is not there.
int stackingIndex(QObject *popup, const QQuickItem *overlay) {
    if (!overlay)
        return -1;
    // The popup's own item is the overlay child that holds its content.
    auto *item = popup->property("contentItem").value<QQuickItem *>();
    while (item && item->parentItem() != overlay)
        item = item->parentItem();
    return item ? int(overlay->childItems().indexOf(item)) : -1;
}

QQuickItem *overlayOf(const QQuickWindow *window) {
    if (!window || !window->contentItem())
        return nullptr;
    const QList<QQuickItem *> children = window->contentItem()->childItems();
    for (QQuickItem *child : children)
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}
} // namespace

QObject *Navigator::topmostPopup(QQuickWindow *window) const {
    // Popups declared in a screen are found by themselves, so a menu or dialog that never
    // announced itself still takes Escape before the screen behind it; popups made on the fly
    // (without a parent object) are known through popupOpened.
    QList<QObject *> open;
    for (const QPointer<QObject> &p : m_popups)
        if (isOpenPopup(p) || (p && !p->inherits("QQuickPopup") && p->property("visible").toBool()))
            open.append(p);
    if (window && window->contentItem()) {
        const QList<QObject *> declared = window->contentItem()->findChildren<QObject *>();
        for (QObject *o : declared)
            if (isOpenPopup(o) && !open.contains(o))
                open.append(o);
    }
    const QQuickItem *overlay = overlayOf(window);
    QObject *top = nullptr;
    int topIndex = -2;
    for (QObject *p : open) {
        const int index = stackingIndex(p, overlay);
        if (index >= topIndex) { // ties: the later announced wins
            top = p;
            topIndex = index;
        }
    }
    return top;
}

bool Navigator::closeTopmost() {
    QQuickWindow *window = m_stack && m_stack->window() ? m_stack->window() : m_window.data();
    if (QObject *popup = topmostPopup(window)) {
        if (popup->property("canClose").isValid() && !popup->property("canClose").toBool())
            return false;
        QMetaObject::invokeMethod(popup, "close");
        return true;
    }
    if (!m_stack || m_stack->property("depth").toInt() <= 1)
        return false;
    const auto *top = m_stack->property("currentItem").value<QQuickItem *>();
    if (top && top->property("canClose").isValid() && !top->property("canClose").toBool())
        return false;
    Q_EMIT popRequested();
    return true;
}

void Navigator::push(QQmlComponent *screen, const QVariantMap &properties) {
    if (screen)
        Q_EMIT pushRequested(screen, properties);
}

void Navigator::replaceAll(const QUrl &screen, const QVariantMap &properties) {
    if (screen.isValid())
        Q_EMIT replaceAllRequested(screen, properties);
}

void Navigator::attachWindow(QQuickWindow *window) {
    m_window = window;
    window->removeEventFilter(this); // once per window
    window->installEventFilter(this);
}

bool Navigator::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Unhandled Escapes go on to the focused item (menus, combo boxes close themselves).
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return closeTopmost();
    }
    return QObject::eventFilter(watched, event);
}
