#pragma once
#include "core/RequestRunner.h"
#include "models/ToastKind.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <memory>

class ChatwootApi;

// The agents of one record (a team, an inbox) as the members sheet edits them: every agent of the
// account in the server's order, ticked when among the record's members. The sheet opens only
// once the record's members have arrived: opened empty, its save would remove everybody. A
// member that is not among the agents stays in the set and is sent back.
class MembersEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list screen's own")
    Q_PROPERTY(QString title READ title NOTIFY openRequested)
    // Each agent as {id, name, email}.
    Q_PROPERTY(QVariantList agents READ agents NOTIFY agentsChanged)
    Q_PROPERTY(int count READ count NOTIFY selectionChanged)
    // The record's members are on their way: the sheet is not open yet.
    Q_PROPERTY(bool opening READ opening NOTIFY busyChanged)
public:
    using Api = std::function<std::shared_ptr<ChatwootApi>()>;
    // What differs between the records that have members.
    struct Kind {
        Operation loadOperation;
        Operation saveOperation;
        std::function<QCoro::Task<QJsonArray>(std::shared_ptr<ChatwootApi>, qint64)> load;
        std::function<QCoro::Task<>(std::shared_ptr<ChatwootApi>, qint64, QList<qint64>)> save;
        QString savedText;
    };

    MembersEditor(Kind kind, Api api, QObject *parent);

    QString title() const { return m_title; }
    QVariantList agents() const;
    int count() const { return int(m_selected.size()); }
    bool opening() const { return m_requests->isBusy(QStringLiteral("members")); }
    RequestRunner *requests() const { return m_requests; }
    // The ids to send, in the order they joined the set.
    QList<qint64> selected() const { return m_selected; }

    // Another account: what was loaded and opened is dropped, answers still on their way too.
    void forget();
    // Beside the screen's own list, so the sheet has its rows when the agent taps.
    void loadAgents();
    QCoro::Task<> loadAgentsTask();
    // Loads the record's members (and the agents, when they never arrived); openRequested once
    // both are here, a failure's toast otherwise.
    Q_INVOKABLE void open(qint64 recordId, const QString &title);
    QCoro::Task<> openTask(qint64 recordId, QString title);
    Q_INVOKABLE bool isSelected(qint64 id) const { return m_selected.contains(id); }
    Q_INVOKABLE void toggle(qint64 id, bool on);
    // Sends the set for the record opened last; saved and the toast on success, the failure's
    // toast otherwise.
    Q_INVOKABLE void save();
    QCoro::Task<> saveTask();

Q_SIGNALS:
    void openRequested();
    void agentsChanged();
    void selectionChanged();
    void busyChanged();
    void toast(const QString &text, ToastKind::Kind kind);
    void saved();

private:
    Kind m_kind;
    Api m_api;
    RequestRunner *m_requests;
    QJsonArray m_agents;
    bool m_agentsLoaded = false;
    qint64 m_recordId = 0;
    QString m_title;
    QList<qint64> m_selected;
};
