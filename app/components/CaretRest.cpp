/*
 * Stops the caret of one focused item from blinking after a stretch without keys or clicks, by
 * setting the application-wide cursor flash time to zero. It puts the saved time back on the next
 * key press, mouse press, input-method event or loss of focus. The event filter and the target's
 * focus signal call wake, which restores the time and restarts the single-shot idle timer; that
 * timer's timeout calls rest. The resting flag pairs each save with exactly one restore.
 */
#include "CaretRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace {
// GNOME's cursor-blink-timeout.
constexpr int kDefaultTimeoutMs = 10000;
} // namespace

CaretRest::CaretRest(QObject *parent)
    : QObject(parent) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(kDefaultTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &CaretRest::rest);
}

// Without this, an object destroyed while resting would leave every field in the application
// without a blink.
CaretRest::~CaretRest() {
    restore();
}

void CaretRest::setTarget(QQuickItem *target) {
    if (target == m_target)
        return;
    if (m_target) {
        m_target->removeEventFilter(this);
        disconnect(m_target, nullptr, this, nullptr);
    }
    restore();
    m_target = target;
    if (m_target) {
        m_target->installEventFilter(this);
        connect(m_target, &QQuickItem::activeFocusChanged, this, &CaretRest::onFocusChanged);
    }
    onFocusChanged();
    Q_EMIT targetChanged();
}

void CaretRest::setTimeout(int ms) {
    if (ms == m_idle.interval())
        return;
    m_idle.setInterval(ms);
    // A running wait restarts with the new length; a stopped one stays stopped.
    if (m_idle.isActive())
        m_idle.start();
    Q_EMIT timeoutChanged();
}

bool CaretRest::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
        wake();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretRest::onFocusChanged() {
    if (m_target && m_target->hasActiveFocus()) {
        wake();
    } else {
        m_idle.stop();
        restore();
    }
}

void CaretRest::wake() {
    if (!m_target || !m_target->hasActiveFocus())
        return;
    restore();
    m_idle.start();
}

void CaretRest::rest() {
    // This guard keeps a second rest from saving zero as the application's own flash time.
    if (m_resting || !m_target || !m_target->hasActiveFocus())
        return;
    QStyleHints *hints = QGuiApplication::styleHints();
    m_savedFlashTime = hints->cursorFlashTime();
    // Zero stops the blink with the caret shown.
    hints->setCursorFlashTime(0);
    m_resting = true;
    Q_EMIT restingChanged();
}

void CaretRest::restore() {
    if (!m_resting)
        return;
    QGuiApplication::styleHints()->setCursorFlashTime(m_savedFlashTime);
    m_resting = false;
    Q_EMIT restingChanged();
}
