#pragma once
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

// Lets a text field's caret stop blinking after a while without typing, as desktops do, so a
// window at rest draws nothing; the caret stays shown, solid, and blinks again at the next key or
// click. Qt's text controls blink by the application-wide flash time, so the rest sets that time
// to zero only while this field holds the focus and puts it back as soon as it wakes or loses it:
// every other field blinks as before.
class CaretRest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    // Milliseconds without a key or a click before the caret rests.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(bool resting READ resting NOTIFY restingChanged)
public:
    explicit CaretRest(QObject *parent = nullptr);
    ~CaretRest() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    int timeout() const { return m_idle.interval(); }
    void setTimeout(int ms);
    bool resting() const { return m_resting; }

Q_SIGNALS:
    void targetChanged();
    void timeoutChanged();
    void restingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Blinks again and restarts the wait, while the target has the focus.
    void wake();
    void rest();
    // Gives the application its own flash time back.
    void restore();
    void onFocusChanged();

    QPointer<QQuickItem> m_target;
    QTimer m_idle;
    bool m_resting = false;
    int m_savedFlashTime = 0;
};
