#include "Navigator.h"

#include "Routes.h"
#include "base/Logging.h"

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
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_closeWatches.clear();
    m_stack = stack;
    // Escape works wherever the stack is shown, whoever made the window.
    if (stack) {
        if (stack->window())
            attachWindow(stack->window());
        connect(stack, &QQuickItem::windowChanged, this, [this](QQuickWindow *w) {
            if (w)
                attachWindow(w);
        });
        // A StackView; its depth says when a pushed screen has left.
        connect(stack, SIGNAL(depthChanged()), this, SLOT(onDepthChanged()));
        // A stack torn down with its engine leaves no opener to call.
        connect(stack, &QObject::destroyed, this, [this] { m_closeWatches.clear(); });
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
// A tooltip is no layer of its own: Escape goes to what is under it.
bool isOpenPopup(const QObject *o) {
    return o && o->inherits("QQuickPopup") && !o->inherits("QQuickToolTip") &&
           o->property("visible").toBool();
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
    // Every open popup shows in the window's overlay, wherever it was declared or made: a menu
    // of a screen pushed on the stack is no QObject child of the window's content, and looking
    // for popups there missed it, so Escape popped the screen under the open menu. What
    // announced itself through popupOpened counts too, while visible.
    QList<QObject *> open;
    for (const QPointer<QObject> &p : m_popups)
        if (isOpenPopup(p) || (p && !p->inherits("QQuickPopup") && p->property("visible").toBool()))
            open.append(p);
    const QQuickItem *overlay = overlayOf(window);
    if (overlay) {
        const QList<QQuickItem *> layers = overlay->childItems();
        for (QQuickItem *layer : layers)
            if (QObject *popup = layer->parent(); isOpenPopup(popup) && !open.contains(popup))
                open.append(popup);
    }
    QObject *top = nullptr;
    int topIndex = -2;
    for (QObject *p : std::as_const(open)) {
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

bool Navigator::onTopScreen(QQuickItem *item) const {
    if (!m_stack || m_stack->property("depth").toInt() <= 1)
        return false;
    const auto *top = m_stack->property("currentItem").value<QQuickItem *>();
    while (item && item != top)
        item = item->parentItem();
    return item != nullptr;
}

bool Navigator::closeScreen(QQuickItem *item) {
    if (!onTopScreen(item))
        return false;
    Q_EMIT popRequested();
    return true;
}

bool Navigator::replaceScreen(QQuickItem *item, const QString &route, const QVariantMap &params) {
    const QUrl page = Routes::pageOf(route);
    if (!page.isValid() || !Routes::admits(route, params)) {
        qCWarning(lcApp) << "no page to replace a screen with for route" << route;
        return false;
    }
    if (!onTopScreen(item))
        return false;
    Q_EMIT replaceTopRequested(page, Routes::propertiesOf(route, params));
    return true;
}

bool Navigator::open(const QString &route, const QVariantMap &params, const QJSValue &then) {
    const QUrl page = Routes::pageOf(route);
    if (!page.isValid()) {
        qCWarning(lcApp) << "no page for route" << route;
        return false;
    }
    if (!Routes::admits(route, params)) {
        qCWarning(lcApp) << "route for administrators refused" << route;
        return false;
    }
    const int before = m_stack ? m_stack->property("depth").toInt() : 0;
    Q_EMIT pushRequested(page, Routes::propertiesOf(route, params));
    const int after = m_stack ? m_stack->property("depth").toInt() : 0;
    if (then.isCallable() && after > before)
        m_closeWatches.append({after, then});
    return true;
}

bool Navigator::replaceAll(const QString &route, const QVariantMap &params) {
    const QUrl page = Routes::pageOf(route);
    if (!page.isValid()) {
        qCWarning(lcApp) << "no page for route" << route;
        return false;
    }
    if (!Routes::admits(route, params)) {
        qCWarning(lcApp) << "route for administrators refused" << route;
        return false;
    }
    // The openers go with their screens: nothing is left to reload.
    m_closeWatches.clear();
    Q_EMIT replaceAllRequested(page, Routes::propertiesOf(route, params));
    return true;
}

void Navigator::onDepthChanged() {
    const int depth = m_stack ? m_stack->property("depth").toInt() : 0;
    QList<QJSValue> due;
    while (!m_closeWatches.isEmpty() && m_closeWatches.last().depth > depth)
        due.append(m_closeWatches.takeLast().then);
    for (QJSValue &then : due)
        then.call();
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
