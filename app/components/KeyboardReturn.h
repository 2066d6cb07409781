#pragma once
#include <QObject>
#include <QQmlEngine>

class QQuickItem;

// Where the keyboard goes when a menu, sheet or dialog closes: back to the item that had it (or
// to the view the popup belongs to), unless something opened over the popup has taken it in the
// meantime. Left alone, it would stay on the window's content item, where no key acts.
class KeyboardReturn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit KeyboardReturn(QObject *parent = nullptr)
        : QObject(parent) {}

    // Call once the popup has closed. Nothing happens for an item that is gone or hidden.
    Q_INVOKABLE static void giveBack(QQuickItem *to);
};
