#pragma once
#include <QJSValue>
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
    // Pops the pushed screen that holds `item` when it is the one on top, whatever popup is open
    // or still closing over it: a screen that closes itself must not close something else.
    // Returns whether it popped.
    Q_INVOKABLE bool closeScreen(QQuickItem *item);

    // Pushes a route's page (see Routes) on the root stack with these properties; screens inside
    // the gate have no StackView of their own. `then`, when a function, runs once that screen has
    // closed, so its opener can reload what the screen may have changed. Returns whether a page
    // was pushed: actions, unknown routes and an administrators' route opened without the
    // workspace of an administrator (Routes::admits) push nothing.
    Q_INVOKABLE bool open(const QString &route, const QVariantMap &params = {}, const QJSValue &then = {});
    // Replaces the pushed screen that holds `item`, when it is on top, by the route's page: going
    // back from the new one returns to what opened the old one, whose `then` runs when the new
    // one closes. Returns whether it replaced.
    Q_INVOKABLE bool replaceScreen(QQuickItem *item, const QString &route, const QVariantMap &params = {});
    // A screen's last word, shown over whatever comes back on top once it has closed ("Contato
    // atualizado"), for `durationMs`. A screen closes itself only after something went well: the
    // success colour.
    Q_INVOKABLE void showToast(const QString &text, int durationMs = 2500) {
        Q_EMIT toastRequested(text, durationMs);
    }
    // Replaces every screen on the root stack (the gate included) by the route's page; the
    // replaced screens are destroyed, and their openers are told nothing.
    Q_INVOKABLE bool replaceAll(const QString &route, const QVariantMap &params = {});

    // Escape (no modifiers, repeats included) on this window runs closeTopmost.
    void attachWindow(QQuickWindow *window);

Q_SIGNALS:
    void stackChanged();
    // StackView.pop is not callable from C++; the root view pops on this signal.
    void popRequested();
    void pushRequested(const QUrl &page, const QVariantMap &properties);
    void replaceAllRequested(const QUrl &page, const QVariantMap &properties);
    void replaceTopRequested(const QUrl &page, const QVariantMap &properties);
    void toastRequested(const QString &text, int durationMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // Runs the `then` of every screen that has left the stack, the last pushed first.
    void onDepthChanged();

private:
    explicit Navigator(QObject *parent = nullptr);
    // The topmost open dialog, sheet or menu of the window; none when nothing is open.
    QObject *topmostPopup(QQuickWindow *window) const;
    // Whether `item` is inside the pushed screen on top of the stack.
    bool onTopScreen(QQuickItem *item) const;

    QPointer<QQuickItem> m_stack;
    QPointer<QQuickWindow> m_window;
    QList<QPointer<QObject>> m_popups;
    struct CloseWatch {
        int depth; // the stack's depth while the screen is on top
        QJSValue then;
    };
    QList<CloseWatch> m_closeWatches;
};
