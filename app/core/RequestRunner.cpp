/*
 * Keeps the books behind RequestRunner::run. begin gives each request a ticket from one rising
 * counter, records it as the key's newest in m_issued, and marks the key busy. finish decides
 * whether the answer is still wanted. dropPending raises a floor below which every ticket is
 * stale. The busy and error hashes reach QML as maps, and each setter emits only on a real change.
 */
#include "RequestRunner.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcRequests, "qav.requests")
} // namespace

RequestRunner::RequestRunner(QObject *owner)
    : QObject(owner) {}

QVariantMap RequestRunner::busyMap() const {
    QVariantMap out;
    for (auto it = m_busy.cbegin(); it != m_busy.cend(); ++it)
        out.insert(it.key(), true);
    return out;
}

QVariantMap RequestRunner::errorMap() const {
    QVariantMap out;
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void RequestRunner::dropPending() {
    m_dropped = m_nextTicket;
    if (!m_busy.isEmpty()) {
        m_busy.clear();
        Q_EMIT busyChanged();
    }
}

quint64 RequestRunner::begin(const QString &key) {
    // One counter for all keys, so dropPending can tell every earlier ticket by its number.
    const quint64 ticket = ++m_nextTicket;
    m_issued.insert(key, ticket);
    setError(key, {});
    setBusy(key, true);
    return ticket;
}

bool RequestRunner::finish(const QString &key, quint64 ticket, Operation operation,
                           std::exception_ptr failure) {
    QString text;
    if (failure) {
        text = failureText(operation, failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            qCInfo(lcRequests) << key << "failed:" << e.what();
        } catch (...) {
            qCInfo(lcRequests) << key << "failed";
        }
    }
    // The failure is logged even when stale, but a stale answer leaves busy and error alone. For
    // example, after a drop at floor 5 a ticket of 4 is stale, and so is ticket 6 once the key was
    // reissued as 7.
    if (ticket <= m_dropped || m_issued.value(key) != ticket)
        return false;
    setBusy(key, false);
    setError(key, text);
    return true;
}

void RequestRunner::setBusy(const QString &key, bool busy) {
    if (m_busy.contains(key) == busy)
        return;
    if (busy)
        m_busy.insert(key, true);
    else
        m_busy.remove(key);
    Q_EMIT busyChanged();
}

void RequestRunner::setError(const QString &key, const QString &text) {
    if (m_errors.value(key) == text)
        return;
    if (text.isEmpty())
        m_errors.remove(key);
    else
        m_errors.insert(key, text);
    Q_EMIT errorChanged();
}
