#pragma once
#include "models/ToastKind.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

class AccountSession;
class ChatwootApi;
class RequestRunner;
class WorkspaceTabs;

// The conversations the agent picked in the lists (a set of ids across the tabs) and what is
// done to all of them at once: resolve, snooze, transfer to an agent or a team. A bulk run
// empties the selection, sends its requests side by side (a few at a time, so a large
// selection neither floods the server nor waits behind the network's own queue with its
// time-outs running), and puts the conversations whose request failed back in the selection so
// the agent can try them again. Only a 2xx answer counts as done.
class WorkspaceSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace's own")
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
    Q_PROPERTY(int count READ count NOTIFY selectionChanged)
    // The selected ids (as doubles, QML's numbers), in the order they were picked.
    Q_PROPERTY(QVariantList ids READ idList NOTIFY selectionChanged)
    // id → true for every selected id: what a tile binds to.
    Q_PROPERTY(QVariantMap marks READ marks NOTIFY selectionChanged)
    // "{n} selecionada(s)", the selection bar's title.
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    // The snooze sheet's rows, {kind: "row", text, icon, label, until, index}, computed by
    // openSnooze().
    Q_PROPERTY(QVariantList snoozeOptions READ snoozeOptions NOTIFY snoozeOptionsChanged)
    // The transfer sheet's rows, as the server listed them; filled by openTransfer().
    Q_PROPERTY(QVariantList transferTeams READ transferTeams NOTIFY transferTargetsChanged)
    Q_PROPERTY(QVariantList transferAgents READ transferAgents NOTIFY transferTargetsChanged)
    // The transfer sheet's rows: the heading "FILAS" and the teams (when there are any), then
    // "AGENTES" and the agents, as {kind: "heading"|"row", text, icon or initial, target, id}.
    Q_PROPERTY(QVariantList transferRows READ transferRows NOTIFY transferTargetsChanged)
    // Bulk runs whose requests have not all completed.
    Q_PROPERTY(int running READ running NOTIFY runningChanged)
public:
    // Requests of one run in flight at once, at most.
    static constexpr int kParallel = 6;
    // A lower cap than the network's own six per host, so that a test can see the cap at work.
    void setParallel(int limit) { m_parallel = limit; }

    enum class Action { Resolve, Snooze, TransferToAgent, TransferToTeam };

    explicit WorkspaceSelection(WorkspaceTabs *tabs, QObject *parent = nullptr);

    // Requests go through `session` from now on. A different account's ids mean nothing here:
    // the selection is emptied, and runs still on their way neither reselect nor report.
    void bind(AccountSession *session);

    Q_INVOKABLE void enter(double conversationId);
    Q_INVOKABLE void toggle(double conversationId);
    Q_INVOKABLE void clear();
    // Exactly the conversations of the tab as shown ("Selecionar todos"), in that order; the
    // other tabs' picks go, so the count is what the agent sees selected.
    Q_INVOKABLE void selectAll(const QVariantList &shownIds);
    Q_INVOKABLE bool isSelected(double conversationId) const;
    bool selecting() const { return m_selecting; }
    int count() const { return int(m_selected.size()); }
    QList<qint64> selected() const { return m_selected; }
    QVariantList idList() const;
    QVariantMap marks() const;
    QString title() const;

    Q_INVOKABLE void resolve();
    QCoro::Task<> resolveTask();
    // Computes the presets from the session's clock, for the sheet about to open.
    Q_INVOKABLE void openSnooze();
    QVariantList snoozeOptions() const { return m_snoozeOptions; }
    // A row of the sheet opened last.
    Q_INVOKABLE void snoozePreset(int index);
    QCoro::Task<> snoozeTask(QDateTime until);
    // Loads teams and agents side by side; transferReady() once both have arrived. A failure
    // shows nothing and keeps the selection.
    Q_INVOKABLE void openTransfer();
    QCoro::Task<> openTransferTask();
    QVariantList transferTeams() const { return m_teams.toVariantList(); }
    QVariantList transferAgents() const { return m_agents.toVariantList(); }
    QVariantList transferRows() const;
    Q_INVOKABLE void transferToAgent(double agentId);
    Q_INVOKABLE void transferToTeam(double teamId);
    QCoro::Task<> transferTask(Action action, qint64 targetId);
    int running() const { return m_running; }

    // The snooze presets at `now`: in an hour, in three hours, 09:00 tomorrow and 09:00 on the
    // same weekday next week. The last two are 09:00 on the local wall clock, also across a
    // daylight-saving change.
    static QList<std::pair<QString, QDateTime>> snoozePresets(const QDateTime &now);
    // "Fechando 3 conversa(s)…" and the like.
    static QString progressText(Action action, int count);
    // "✓ 3 fechada(s)" when all went through; "2 de 10 falharam" (and why) otherwise.
    static QString resultText(Action action, int total, int failed, const QString &why);

Q_SIGNALS:
    void selectionChanged();
    void snoozeOptionsChanged();
    void transferTargetsChanged();
    void transferReady();
    void runningChanged();
    void toastRequested(const QString &text, ToastKind::Kind kind);

private:
    using Request = std::function<QCoro::Task<>(ChatwootApi &api, qint64 conversationId)>;
    struct Run;

    QCoro::Task<> runTask(Action action, Request request);
    QCoro::Task<> worker(std::shared_ptr<Run> run);
    void setSelection(QList<qint64> ids);
    void setRunning(int running);

    WorkspaceTabs *m_tabs;
    QPointer<AccountSession> m_session;
    RequestRunner *m_requests;
    quint64 m_generation = 0;
    QList<qint64> m_selected;
    bool m_selecting = false;
    QVariantList m_snoozeOptions;
    QList<QDateTime> m_snoozeTimes;
    QJsonArray m_teams;
    QJsonArray m_agents;
    int m_running = 0;
    int m_parallel = kParallel;
    quint64 m_nextRun = 0;
};
