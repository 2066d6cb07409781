#pragma once
#include "core/RequestRunner.h"
#include "models/ToastKind.h"
#include "screens/shared/CustomFields.h"
#include "services/AccountSession.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The custom attributes of one conversation: its definitions and its values load side by side,
// and "SALVAR" sends the whole object back. The server replaces the conversation's whole object
// with what it is sent, so a save is offered only once both loads have succeeded: a form left
// empty by a failed load would wipe every attribute.
class ConversationFieldsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // Ids reach QML as doubles, far below 2^53.
    Q_PROPERTY(double conversationId READ conversationIdValue WRITE setConversationIdValue NOTIFY
                   conversationIdChanged)
    Q_PROPERTY(CustomFields *fields READ fields CONSTANT)
    Q_PROPERTY(RequestRunner *requests READ requests CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Both loads succeeded: the form is the conversation's and may be saved.
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    // The sentence of the last load's failure; empty while none failed.
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
public:
    explicit ConversationFieldsScreen(QObject *parent = nullptr);

    AccountSession *session() const { return m_session; }
    // The load starts once both the session and the conversation are set.
    void setSession(AccountSession *session);
    qint64 conversationId() const { return m_conversationId; }
    double conversationIdValue() const { return double(m_conversationId); }
    void setConversationId(qint64 id);
    void setConversationIdValue(double id) { setConversationId(qint64(id)); }
    CustomFields *fields() const { return m_fields; }
    RequestRunner *requests() const { return m_requests; }
    bool loading() const { return m_loading; }
    bool ready() const { return m_ready; }
    QString loadError() const { return m_loadError; }
    bool saving() const;

    // On open and on "Tentar de novo".
    Q_INVOKABLE void reload();
    QCoro::Task<> reloadTask();
    // Sends the attributes (CustomFields::attributes); nothing before both loads succeeded.
    Q_INVOKABLE void save();
    QCoro::Task<> saveTask();

Q_SIGNALS:
    void sessionChanged();
    void conversationIdChanged();
    void stateChanged();
    // The save went through: the page closes and leaves this toast behind.
    void saved(const QString &text);
    void toast(const QString &text, ToastKind::Kind kind);

private:
    void setState(bool loading, bool ready, const QString &loadError);

    QPointer<AccountSession> m_session;
    qint64 m_conversationId = 0;
    CustomFields *m_fields;
    RequestRunner *m_requests;
    bool m_loading = false;
    bool m_ready = false;
    QString m_loadError;
    quint64 m_round = 0; // bumped by each load: an overtaken one stops
};
