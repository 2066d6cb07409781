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

bool Navigator::closeTopmost() {
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        QObject *popup = m_popups.at(i);
        if (!popup || !popup->property("visible").toBool())
            continue;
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
