/*
 * Holds the workspace's selection of conversations and runs bulk actions on it. Each action goes
 * through runTask: it copies the selected ids, clears the selection, shows a progress toast and
 * lets up to m_parallel workers share the ids through one Run record, each worker sending one
 * request at a time through the request runner. When all workers end, failed ids return to the
 * selection, the tabs reload and a result toast follows. bind() starts a new generation, so a run
 * begun under an older session shows no result and restores no ids.
 */
#include "WorkspaceSelection.h"
#include "WorkspaceTabs.h"
#include "core/RequestRunner.h"
#include "models/JsonRead.h"
#include "models/SnoozeTimes.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QJsonObject>
#include <QSet>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <vector>

// One Run is shared by the workers of one bulk action. Each worker reads `next` and advances it in
// the same step, with no suspension between, so no id is sent twice. `number` makes request keys
// unique per run; `generation` ties the run to the bind it began under.
struct WorkspaceSelection::Run {
    quint64 number = 0;
    quint64 generation = 0;
    Action action = Action::Resolve;
    Request request;
    std::shared_ptr<ChatwootApi> api;
    QList<qint64> ids;
    qsizetype next = 0;
    QSet<qint64> failed;
    QString why; // the first failure's sentence
    // An answer was dropped (another account was bound, or the workspace went away).
    bool dropped = false;
};

namespace {
// Both transfer actions report as one operation.
Operation operationOf(WorkspaceSelection::Action action) {
    switch (action) {
    case WorkspaceSelection::Action::Resolve:
        return Operation::BulkResolve;
    case WorkspaceSelection::Action::Snooze:
        return Operation::BulkSnooze;
    case WorkspaceSelection::Action::TransferToAgent:
    case WorkspaceSelection::Action::TransferToTeam:
        break;
    }
    return Operation::BulkTransfer;
}
} // namespace

WorkspaceSelection::WorkspaceSelection(WorkspaceTabs *tabs, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_requests(new RequestRunner(this)) {}

void WorkspaceSelection::bind(AccountSession *session) {
    // Pending answers of the old account are dropped, the generation moves on so runs still under
    // way end quietly, and the old account's ids leave the selection.
    m_requests->dropPending();
    m_session = session;
    ++m_generation;
    setSelection({});
}

// ---- the selection ----

void WorkspaceSelection::enter(double conversationId) {
    // Entering selection on a row already selected keeps it selected rather than toggling it off.
    const qint64 id = qint64(conversationId);
    QList<qint64> ids = m_selected;
    if (!ids.contains(id))
        ids.append(id);
    setSelection(ids);
}

void WorkspaceSelection::toggle(double conversationId) {
    const qint64 id = qint64(conversationId);
    QList<qint64> ids = m_selected;
    // removeOne returns false when the id was absent, and the id is then added.
    if (!ids.removeOne(id))
        ids.append(id);
    setSelection(ids);
}

void WorkspaceSelection::clear() {
    setSelection({});
}

void WorkspaceSelection::selectAll(const QVariantList &shownIds) {
    QList<qint64> ids;
    for (const QVariant &v : shownIds) {
        const qint64 id = v.toLongLong();
        // Ids of 0 or less and duplicates are skipped; an empty result leaves the selection as it
        // was rather than clearing it.
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    if (!ids.isEmpty())
        setSelection(ids);
}

bool WorkspaceSelection::isSelected(double conversationId) const {
    return m_selected.contains(qint64(conversationId));
}

void WorkspaceSelection::setSelection(QList<qint64> ids) {
    // Selection mode lasts exactly as long as something is selected.
    const bool selecting = !ids.isEmpty();
    // The comparison includes order, so the same ids in another order count as a change.
    if (ids == m_selected && selecting == m_selecting)
        return;
    m_selected = std::move(ids);
    m_selecting = selecting;
    Q_EMIT selectionChanged();
}

QVariantList WorkspaceSelection::idList() const {
    QVariantList out;
    for (qint64 id : m_selected)
        out.append(double(id));
    return out;
}

QVariantMap WorkspaceSelection::marks() const {
    QVariantMap out;
    // Keyed by the id's decimal text, so QML can look a row up by its id.
    for (qint64 id : m_selected)
        out.insert(QString::number(id), true);
    return out;
}

QString WorkspaceSelection::title() const {
    return tr("%1 selecionada(s)").arg(m_selected.size());
}

// ---- texts ----

QString WorkspaceSelection::progressText(Action action, int count) {
    const QString verb = action == Action::Resolve  ? tr("Fechando")
                         : action == Action::Snooze ? tr("Adiando")
                                                    : tr("Transferindo");
    return tr("%1 %2 conversa(s)…").arg(verb).arg(count);
}

QString WorkspaceSelection::resultText(Action action, int total, int failed, const QString &why) {
    if (failed > 0) {
        const QString text = tr("%1 de %2 falharam").arg(failed).arg(total);
        return why.isEmpty() ? text : tr("%1: %2").arg(text, why);
    }
    QString word;
    switch (action) {
    case Action::Resolve:
        word = tr("fechada(s)");
        break;
    case Action::Snooze:
        word = tr("adiada(s)");
        break;
    case Action::TransferToAgent:
        word = tr("transferida(s)");
        break;
    case Action::TransferToTeam:
        word = tr("transferida(s) p/ fila");
        break;
    }
    return tr("✓ %1 %2").arg(total).arg(word);
}

QList<std::pair<QString, QDateTime>> WorkspaceSelection::snoozePresets(const QDateTime &now) {
    // The selection has no date picker: the presets with a time of their own.
    QList<std::pair<QString, QDateTime>> out;
    // Presets without a valid time of their own are left out.
    for (const snooze::Preset &p : snooze::presets(now))
        if (p.time.isValid())
            out.append({p.label, p.time});
    return out;
}

// ---- the actions ----

void WorkspaceSelection::resolve() {
    resolveTask();
}

QCoro::Task<> WorkspaceSelection::resolveTask() {
    auto run = runTask(Action::Resolve, [](ChatwootApi &api, qint64 id) {
        return api.toggleStatus(id, QStringLiteral("resolved"));
    });
    co_await std::move(run);
}

void WorkspaceSelection::openSnooze() {
    // The session's clock is used when one is bound.
    const QDateTime now = m_session ? m_session->now() : QDateTime::currentDateTime();
    m_snoozeOptions.clear();
    m_snoozeTimes.clear();
    for (const auto &[label, until] : snoozePresets(now)) {
        m_snoozeOptions.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("row")},
                                           {QStringLiteral("text"), label},
                                           {QStringLiteral("icon"), QStringLiteral("schedule")},
                                           {QStringLiteral("label"), label},
                                           {QStringLiteral("until"), until},
                                           {QStringLiteral("index"), m_snoozeTimes.size()}});
        m_snoozeTimes.append(until);
    }
    Q_EMIT snoozeOptionsChanged();
}

void WorkspaceSelection::snoozePreset(int index) {
    if (index >= 0 && index < m_snoozeTimes.size())
        snoozeTask(m_snoozeTimes.at(index));
}

QCoro::Task<> WorkspaceSelection::snoozeTask(QDateTime until) {
    auto run =
        runTask(Action::Snooze, [until](ChatwootApi &api, qint64 id) { return api.snooze(id, until); });
    co_await std::move(run);
}

void WorkspaceSelection::openTransfer() {
    openTransferTask();
}

QCoro::Task<> WorkspaceSelection::openTransferTask() {
    QPointer<WorkspaceSelection> self(this);
    if (!m_session)
        co_return;
    const std::shared_ptr<ChatwootApi> api = m_session->api();
    std::optional<QJsonArray> teams;
    std::optional<QJsonArray> agents;
    // Both requests start before either is awaited, so they run together; their callbacks write
    // into locals that live in the coroutine frame until both are awaited.
    auto teamsRequest = m_requests->run(QStringLiteral("transfer:teams"), Operation::LoadTeams, api->teams(),
                                        [&teams](QJsonArray list) { teams = std::move(list); });
    auto agentsRequest =
        m_requests->run(QStringLiteral("transfer:agents"), Operation::LoadAgents, api->agents(),
                        [&agents](QJsonArray list) { agents = std::move(list); });
    co_await std::move(teamsRequest);
    co_await std::move(agentsRequest);
    // If either list failed or was dropped, its optional stays empty and transferReady is not
    // emitted.
    if (!self || !teams || !agents)
        co_return;
    // Rows without an id would send "team_id": 0 or "assignee_id": 0 to every conversation.
    const auto withIds = [](const QJsonArray &list) {
        QJsonArray out;
        for (const QJsonValue &v : list)
            if (json::recordId(v.toObject().value(QLatin1String("id"))))
                out.append(v);
        return out;
    };
    m_teams = withIds(*teams);
    m_agents = withIds(*agents);
    Q_EMIT transferTargetsChanged();
    Q_EMIT transferReady();
}

QVariantList WorkspaceSelection::transferRows() const {
    const auto heading = [](const QString &text) {
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("heading")},
                           {QStringLiteral("text"), text}};
    };
    QVariantList rows;
    // The team heading appears only when there are teams; the agent heading always appears, even
    // over no agents.
    if (!m_teams.isEmpty()) {
        rows.append(heading(tr("FILAS")));
        for (const QJsonValue &v : m_teams) {
            const QJsonObject team = v.toObject();
            rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("row")},
                                    {QStringLiteral("text"), team.value(QLatin1String("name")).toString()},
                                    {QStringLiteral("icon"), QStringLiteral("group")},
                                    {QStringLiteral("target"), QStringLiteral("team")},
                                    {QStringLiteral("id"), team.value(QLatin1String("id")).toDouble()}});
        }
    }
    rows.append(heading(tr("AGENTES")));
    for (const QJsonValue &v : m_agents) {
        const QJsonObject agent = v.toObject();
        const QString name = agent.value(QLatin1String("name")).toString();
        rows.append(QVariantMap{
            {QStringLiteral("kind"), QStringLiteral("row")},
            {QStringLiteral("text"), name},
            {QStringLiteral("initial"), name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()},
            {QStringLiteral("target"), QStringLiteral("agent")},
            {QStringLiteral("id"), agent.value(QLatin1String("id")).toDouble()}});
    }
    return rows;
}

void WorkspaceSelection::transferToAgent(double agentId) {
    transferTask(Action::TransferToAgent, qint64(agentId));
}

void WorkspaceSelection::transferToTeam(double teamId) {
    transferTask(Action::TransferToTeam, qint64(teamId));
}

QCoro::Task<> WorkspaceSelection::transferTask(Action action, qint64 targetId) {
    // Target ids of 0 or less start no run.
    if (targetId <= 0)
        co_return;
    Request request;
    if (action == Action::TransferToTeam)
        request = [targetId](ChatwootApi &api, qint64 id) { return api.assignTeam(id, targetId); };
    else
        request = [targetId](ChatwootApi &api, qint64 id) { return api.assign(id, targetId); };
    auto run = runTask(action, std::move(request));
    co_await std::move(run);
}

// ---- the routine ----

QCoro::Task<> WorkspaceSelection::runTask(Action action, Request request) {
    QPointer<WorkspaceSelection> self(this);
    // With no session or nothing selected there is no run and no toast.
    if (!m_session || m_selected.isEmpty())
        co_return;
    auto run = std::make_shared<Run>();
    run->number = ++m_nextRun;
    run->generation = m_generation;
    run->action = action;
    run->request = std::move(request);
    run->api = m_session->api();
    run->ids = m_selected;
    const int total = int(run->ids.size());

    // The selection is cleared before any request, so the agent can select again while the run
    // goes on; the running count lets the view show the activity.
    setSelection({});
    Q_EMIT toastRequested(progressText(action, total), ToastKind::Progress);
    setRunning(m_running + 1);

    // A few workers drain one queue: at most m_parallel requests are in flight, and a slow
    // answer holds up only its own worker.
    std::vector<QCoro::Task<>> workers;
    // m_parallel 4 with 10 ids gives four workers; with 2 ids, two.
    for (int i = 0; i < std::min(m_parallel, total); ++i)
        workers.push_back(worker(run));
    // The workers start when created; awaiting them in order only waits until all have ended.
    for (QCoro::Task<> &w : workers)
        co_await std::move(w);
    if (!self)
        co_return;
    setRunning(m_running - 1);
    // A dropped answer or a new bind ends the run here, with no restored ids, reload or toast.
    if (run->dropped || run->generation != m_generation)
        co_return;

    if (!run->failed.isEmpty()) {
        // Failed ids join whatever was selected meanwhile, without duplicates, in the run's order.
        QList<qint64> ids = m_selected;
        for (qint64 id : std::as_const(run->ids))
            if (run->failed.contains(id) && !ids.contains(id))
                ids.append(id);
        setSelection(ids);
    }
    // The tabs reload whether or not anything failed.
    co_await m_tabs->loadAllTask();
    // The reload was awaited, so the object and the generation are checked again.
    if (!self || run->generation != m_generation)
        co_return;
    const int failed = int(run->failed.size());
    // With 10 ids and 3 failures the toast reads "3 de 10 falharam", followed by the first
    // failure's reason when there is one.
    Q_EMIT toastRequested(resultText(action, total, failed, run->why),
                          failed > 0 ? ToastKind::Failure : ToastKind::Success);
}

QCoro::Task<> WorkspaceSelection::worker(std::shared_ptr<Run> run) {
    QPointer<WorkspaceSelection> self(this);
    // A worker stops when the object is gone, the run is dropped, or no ids remain.
    while (self && !run->dropped && run->next < run->ids.size()) {
        const qint64 id = run->ids.at(run->next++);
        bool answered = false;
        // Each request's key is "bulk:<run>:<id>", unique for each id of each run.
        auto request = m_requests->run(
            QStringLiteral("bulk:%1:%2").arg(run->number).arg(id), operationOf(run->action),
            run->request(*run->api, id), [&answered] { answered = true; },
            [&answered, &run, id](const QString &why) {
                answered = true;
                run->failed.insert(id);
                if (run->why.isEmpty())
                    run->why = why;
            });
        co_await std::move(request);
        // Neither callback ran, so the runner dropped the answer; the whole run is marked dropped,
        // and the other workers quit after their current request.
        if (!answered)
            run->dropped = true;
    }
}

void WorkspaceSelection::setRunning(int running) {
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}
