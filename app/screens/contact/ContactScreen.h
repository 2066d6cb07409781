#pragma once
#include "core/RequestRunner.h"
#include "models/CustomFieldDef.h"
#include "models/ToastKind.h"
#include "screens/shared/CustomFields.h"
#include "screens/shared/FormModel.h"
#include "services/AccountSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <memory>

class ChatwootApi;

// One contact of the account: name, phone and e-mail, its labels, its custom attributes and
// whether it is blocked; saving, blocking (at once, put back when refused), deleting, and starting
// a conversation with it in a chosen inbox. The four loads go out side by side; nothing can be
// saved until all four arrived, since a save replaces what the server holds with what is shown.
class ContactScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // A number as QML has them.
    Q_PROPERTY(double contactId READ contactIdNumber WRITE setContactIdNumber NOTIFY contactIdChanged)
    Q_PROPERTY(RequestRunner *requests READ requests CONSTANT)
    // "name", "phone" and "email" as typed.
    Q_PROPERTY(FormModel *form READ form CONSTANT)
    // The contact's custom attributes, as the account defines them for contacts.
    Q_PROPERTY(CustomFields *customFields READ customFields CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Every load arrived: the form may be saved.
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    // A load failed: its sentence, with "Tentar de novo" and no save.
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY stateChanged)
    // The new conversation's request runs: the progress dialog.
    Q_PROPERTY(bool creating READ creating NOTIFY stateChanged)
    Q_PROPERTY(bool listingChannels READ listingChannels NOTIFY stateChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(bool blocking READ blocking NOTIFY stateChanged)
    // The header's texts, following what is typed.
    Q_PROPERTY(QString displayName READ displayName NOTIFY headerChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY headerChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY headerChanged)
    Q_PROPERTY(QString email READ email NOTIFY headerChanged)
    // "" when none, or when the server would not serve it (the initial shows).
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY loadedChanged)
    // The contact's labels, and the account's labels it does not have yet, in the account's order.
    Q_PROPERTY(QStringList labels READ labels NOTIFY labelsChanged)
    Q_PROPERTY(QStringList labelCandidates READ labelCandidates NOTIFY labelsChanged)
    Q_PROPERTY(int fieldCount READ fieldCount NOTIFY loadedChanged)
public:
    explicit ContactScreen(QObject *parent = nullptr);

    AccountSession *session() const { return m_session; }
    void setSession(AccountSession *session);
    qint64 contactId() const { return m_contactId; }
    void setContactId(qint64 id);
    double contactIdNumber() const { return double(m_contactId); }
    void setContactIdNumber(double id) { setContactId(qint64(id)); }
    RequestRunner *requests() const { return m_requests; }
    FormModel *form() const { return m_form; }
    CustomFields *customFields() const { return m_customFields; }
    bool loading() const { return m_loading; }
    bool ready() const { return m_ready; }
    QString loadError() const { return m_loadError; }
    bool saving() const;
    bool deleting() const;
    bool creating() const;
    bool listingChannels() const;
    bool blocked() const { return m_blocked; }
    bool blocking() const;
    QString displayName() const;
    QString initial() const;
    // The avatar's letter for a name given from elsewhere (the conversation's), "?" for none.
    Q_INVOKABLE QString initialOf(const QString &name) const;
    QString phone() const { return m_form->value(QStringLiteral("phone")); }
    QString email() const { return m_form->value(QStringLiteral("email")); }
    QString thumbnail() const { return m_thumbnail; }
    QStringList labels() const { return m_labels; }
    QStringList labelCandidates() const;
    int fieldCount() const { return m_customFields->count(); }

    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void toggleBlock();
    // After the confirmation.
    Q_INVOKABLE void remove();
    // Shown at once; saved with the rest.
    Q_INVOKABLE void addLabel(const QString &title);
    Q_INVOKABLE void removeLabel(const QString &title);
    // The account's inboxes, for the agent to choose where the conversation goes (channelsListed).
    Q_INVOKABLE void listChannels();
    Q_INVOKABLE void startConversation(double inboxId);

    // The record a conversation view opened on a new conversation starts from: its contact as
    // typed here, and open.
    QVariantMap conversationRecord(qint64 conversationId) const;

    QCoro::Task<> loadTask();
    QCoro::Task<> saveTask();
    QCoro::Task<> toggleBlockTask();
    QCoro::Task<> removeTask();
    QCoro::Task<> listChannelsTask();
    QCoro::Task<> startConversationTask(qint64 inboxId);

Q_SIGNALS:
    void sessionChanged();
    void contactIdChanged();
    void stateChanged();
    void blockedChanged();
    void headerChanged();
    void loadedChanged();
    void labelsChanged();
    void toast(const QString &text, ToastKind::Kind kind);
    // Saved, or deleted ("deleted"): the screen closes, its toast handed to what is under it.
    void finished(const QString &result, const QString &toastText);
    // Each inbox as {id, name, channelType}.
    void channelsListed(const QVariantList &inboxes);
    // The view replaces the screen by the new conversation's.
    void conversationStarted(const QVariantMap &record);

private:
    std::shared_ptr<ChatwootApi> api() const;

    QPointer<AccountSession> m_session;
    qint64 m_contactId = 0;
    RequestRunner *m_requests;
    FormModel *m_form;
    CustomFields *m_customFields;
    quint64 m_loadRound = 0;
    bool m_loading = false;
    bool m_ready = false;
    QString m_loadError;
    bool m_blocked = false;
    QString m_thumbnail;
    QStringList m_allLabels;
    QStringList m_labels;
};
