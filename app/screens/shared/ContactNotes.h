#pragma once
#include "core/RequestRunner.h"
#include "models/RecordListModel.h"
#include "models/ToastKind.h"
#include "services/AccountSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// A contact's internal notes, under both views that show them: the compact panel (newest first,
// one add at a time, the note listed once the server has it) and the page (oldest first, like a
// chat: a note shows at once as pending and settles on its own, several may be on their way).
// Notes the page writes carry two local keys, "_mine" and "_status", which only the list sees.
class ContactNotes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(double contactId READ contactIdValue WRITE setContactIdValue NOTIFY contactIdChanged)
    Q_PROPERTY(Order order READ order WRITE setOrder NOTIFY orderChanged)
    // Roles: recordId, content, author (the label: the name, "Você" or "Nota"), initial, date,
    // meta ("author • date", a missing part left out), status ("pending", "sent", "failed" or
    // ""), mine.
    Q_PROPERTY(DeclaredListModel *notes READ notes CONSTANT)
    // The first load runs.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The panel's add runs; another waits for it.
    Q_PROPERTY(bool adding READ adding NOTIFY stateChanged)
public:
    enum Order { NewestFirst, OldestFirst };
    Q_ENUM(Order)

    explicit ContactNotes(QObject *parent = nullptr);

    AccountSession *session() const { return m_session; }
    void setSession(AccountSession *session);
    qint64 contactId() const { return m_contactId; }
    double contactIdValue() const { return double(m_contactId); }
    void setContactId(qint64 id);
    void setContactIdValue(double id) { setContactId(qint64(id)); }
    Order order() const { return m_order; }
    void setOrder(Order order);
    DeclaredListModel *notes() const { return m_model; }
    bool loading() const { return m_loading; }
    bool adding() const;
    RequestRunner *requests() const { return m_requests; }

    // Once session and contact are both there, and after a refused delete; no progress shown
    // but the first time's.
    Q_INVOKABLE void load();
    // The trimmed text as a new note; false when there is nothing to send or the panel's add
    // runs. `added` tells the composer to let its text go.
    Q_INVOKABLE bool add(const QString &text);
    // Off the list at once; a server note is then deleted, and comes back through a reload when
    // that is refused.
    Q_INVOKABLE void remove(qint64 id);
    // A picture's address when the app may load it (safeRemoteUrl), else "".
    Q_INVOKABLE QString pictureOf(const QString &address) const;
    // The avatar's letter for the contact's name, "?" for none.
    Q_INVOKABLE QString initialOf(const QString &name) const;

    // The texts both views derive from a note.
    static QString authorOf(const QJsonObject &note);
    static QString dateOf(const QJsonValue &createdAt);
    static QString authorLabelOf(const QJsonObject &note);
    static QString metaOf(const QJsonObject &note);

    QCoro::Task<> loadTask();
    QCoro::Task<> addTask(QString text);
    QCoro::Task<> removeTask(qint64 id);

Q_SIGNALS:
    void sessionChanged();
    void contactIdChanged();
    void orderChanged();
    void stateChanged();
    void added();
    void toast(const QString &text, ToastKind::Kind kind);
    // The list got new rows at its end (the page follows them).
    void grew();

private:
    void show();
    QCoro::Task<> addNow(QString text);
    QCoro::Task<> addOptimistic(QString text);

    QPointer<AccountSession> m_session;
    qint64 m_contactId = 0;
    Order m_order = NewestFirst;
    DeclaredListModel *m_model;
    RequestRunner *m_requests;
    QList<QJsonObject> m_list;
    bool m_loading = true;
    qint64 m_lastTemporaryId = 0;
};
