#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

class QQuickWindow;

// The handle of the root screen stack: lets the Escape key and code outside a screen close
// the topmost dialog, sheet or pushed screen.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
public:
    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

    // Dialogs and sheets announce themselves while open, topmost last.
    Q_INVOKABLE void popupOpened(QObject *popup);
    Q_INVOKABLE void popupClosed(QObject *popup);

    // Closes the topmost open popup, else pops the topmost pushed screen. Routes that set
    // `canClose: false` stay. Returns whether something closed.
    Q_INVOKABLE bool closeTopmost();

    // Pushes a screen on the root stack; screens inside the gate have no StackView of their own.
    Q_INVOKABLE void push(QQmlComponent *screen, const QVariantMap &properties = {});
    // Replaces every screen on the root stack (the gate included) by this one; the replaced
    // screens are destroyed.
    // A URL rather than a component, so screens can lead to one another without their types
    // depending on each other.
    Q_INVOKABLE void replaceAll(const QUrl &screen, const QVariantMap &properties = {});

    // Escape (no modifiers, repeats included) on this window runs closeTopmost.
    void attachWindow(QQuickWindow *window);

Q_SIGNALS:
    void stackChanged();
    // StackView.pop is not callable from C++; the root view pops on this signal.
    void popRequested();
    void pushRequested(QQmlComponent *screen, const QVariantMap &properties);
    void replaceAllRequested(const QUrl &screen, const QVariantMap &properties);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Navigator(QObject *parent = nullptr);
    // The topmost open dialog, sheet or menu of the window; none when nothing is open.
    QObject *topmostPopup(QQuickWindow *window) const;

    QPointer<QQuickItem> m_stack;
    QPointer<QQuickWindow> m_window;
    QList<QPointer<QObject>> m_popups;
};
