#pragma once
#include "services/FailureText.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// The one way a screen runs a request. Per key (one per kind of request a screen makes, e.g.
// "validate" or "tab:me") it keeps whether the newest request is still running and the
// agent's sentence for its failure, and it hands an answer on only while the screen lives and
// no newer request with the same key was issued. A screen owns one, as a child.
class RequestRunner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's own")
    // Key → true while the key's newest request runs.
    Q_PROPERTY(QVariantMap busy READ busyMap NOTIFY busyChanged)
    // Key → the sentence of the key's last failure; absent once a request of the key succeeds
    // or a new one starts.
    Q_PROPERTY(QVariantMap errors READ errorMap NOTIFY errorChanged)
public:
    explicit RequestRunner(QObject *owner);

    Q_INVOKABLE bool isBusy(const QString &key) const { return m_busy.contains(key); }
    Q_INVOKABLE QString error(const QString &key) const { return m_errors.value(key); }
    QVariantMap busyMap() const;
    QVariantMap errorMap() const;

    // Answers of every key issued so far are dropped (the screen was bound to other data).
    void dropPending();

    // Runs `request` under `key`. `done` receives the answer (nothing for a Task<>), `failed`
    // the sentence for `operation`'s failure; neither runs for a dropped answer. The returned
    // task ends after them; it may be dropped.
    // Make the task in a statement of its own and await it in the next
    // (`auto request = run(...); co_await std::move(request);`): GCC 12 destroys a capturing
    // lambda twice when it is made in the same expression as a co_await.
    template <typename T, typename Done, typename Failed = std::nullptr_t>
    QCoro::Task<> run(QString key, Operation operation, QCoro::Task<T> request, Done done,
                      Failed failed = nullptr) {
        QPointer<RequestRunner> self(this);
        const quint64 ticket = begin(key);
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(request);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || !self->finish(key, ticket, operation, failure))
                co_return;
            if (!failure)
                done();
        } else {
            std::optional<T> answer;
            try {
                answer = co_await std::move(request);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || !self->finish(key, ticket, operation, failure))
                co_return;
            if (!failure)
                done(std::move(*answer));
        }
        if constexpr (!std::is_null_pointer_v<Failed>) {
            if (failure)
                failed(error(key));
        }
    }

Q_SIGNALS:
    void busyChanged();
    void errorChanged();

private:
    quint64 begin(const QString &key);
    // Whether the answer of `ticket` is still wanted; if so, records how it ended.
    bool finish(const QString &key, quint64 ticket, Operation operation, std::exception_ptr failure);
    void setBusy(const QString &key, bool busy);
    void setError(const QString &key, const QString &text);

    QHash<QString, quint64> m_issued;
    quint64 m_dropped = 0; // tickets up to this one are dropped for every key
    quint64 m_nextTicket = 0;
    QHash<QString, bool> m_busy;
    QHash<QString, QString> m_errors;
};
