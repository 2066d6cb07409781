/*
 * Edits which agents belong to one record through the functions in a Kind. An open fetches the
 * record's members, and the account's agents too when they have not arrived yet, on the runner's
 * "members" key. On success it fills m_selected and emits openRequested. toggle changes the set,
 * and save sends it for the record opened last. Agents reach QML as {id, name, email} maps. forget
 * resets everything when the account changes.
 */
#include "MembersEditor.h"

#include "models/RecordListModel.h"
#include "services/ChatwootApi.h"

#include <QJsonObject>
#include <QPair>
#include <QVariantMap>
#include <optional>

namespace {
const QString kAgents = QStringLiteral("agents");
const QString kMembers = QStringLiteral("members");
const QString kSave = QStringLiteral("save");

// The pair's second stays an empty array when withAgents is false. An exception from either await
// leaves this task and reaches the request that runs it.
QCoro::Task<QPair<QJsonArray, QJsonArray>> membersAndAgents(MembersEditor::Kind kind,
                                                            std::shared_ptr<ChatwootApi> api, qint64 recordId,
                                                            bool withAgents) {
    // Both asked at once; either failing fails the opening.
    auto members = kind.load(api, recordId);
    // Left empty when the agents are already loaded, so no second agents request is made.
    std::optional<QCoro::Task<QJsonArray>> agents;
    if (withAgents)
        agents.emplace(api->agents());
    QPair<QJsonArray, QJsonArray> out;
    out.first = co_await std::move(members);
    if (agents)
        out.second = co_await std::move(*agents);
    co_return out;
}
} // namespace

MembersEditor::MembersEditor(Kind kind, Api api, QObject *parent)
    : QObject(parent)
    , m_kind(std::move(kind))
    , m_api(std::move(api))
    , m_requests(new RequestRunner(this)) {
    // Forwards the runner's busy changes, so `opening`, which reads isBusy("members"), notifies
    // QML.
    connect(m_requests, &RequestRunner::busyChanged, this, &MembersEditor::busyChanged);
}

QVariantList MembersEditor::agents() const {
    QVariantList out;
    out.reserve(m_agents.size());
    for (const QJsonValue &v : m_agents) {
        const QJsonObject a = v.toObject();
        QString name = a.value(QLatin1String("name")).toString();
        // An agent with an empty "name" shows its "available_name"; when both are empty the name
        // stays empty.
        if (name.isEmpty())
            name = a.value(QLatin1String("available_name")).toString();
        out.append(QVariantMap{{QStringLiteral("id"), RecordListModel::idOf(a)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("email"), a.value(QLatin1String("email")).toString()}});
    }
    return out;
}

void MembersEditor::forget() {
    m_requests->dropPending();
    m_agents = {};
    // With this flag false, the next open fetches the agents again alongside the members.
    m_agentsLoaded = false;
    // Zero makes save return without a request until an open succeeds again.
    m_recordId = 0;
    m_selected.clear();
    Q_EMIT agentsChanged();
    Q_EMIT selectionChanged();
}

void MembersEditor::loadAgents() {
    loadAgentsTask();
}

QCoro::Task<> MembersEditor::loadAgentsTask() {
    // The provider is asked on every call; a null client means no request and no toast.
    const std::shared_ptr<ChatwootApi> client = m_api();
    if (!client)
        co_return;
    // A failure is told when the sheet is asked for, which loads them again.
    auto request =
        m_requests->run(kAgents, Operation::LoadAgents, client->agents(), [this](QJsonArray agents) {
            m_agents = agents;
            m_agentsLoaded = true;
            Q_EMIT agentsChanged();
        });
    co_await std::move(request);
}

void MembersEditor::open(qint64 recordId, const QString &title) {
    openTask(recordId, title);
}

QCoro::Task<> MembersEditor::openTask(qint64 recordId, QString title) {
    const std::shared_ptr<ChatwootApi> client = m_api();
    if (!client)
        co_return;
    // Decided before the request and captured below, so a success only overwrites the agents when
    // they were asked for.
    const bool withAgents = !m_agentsLoaded;
    auto request = m_requests->run(
        kMembers, m_kind.loadOperation, membersAndAgents(m_kind, client, recordId, withAgents),
        [this, recordId, title, withAgents](QPair<QJsonArray, QJsonArray> answer) {
            if (withAgents) {
                m_agents = answer.second;
                m_agentsLoaded = true;
                Q_EMIT agentsChanged();
            }
            // The record and title change only on success; a failed open keeps the previous record
            // as save's target.
            m_recordId = recordId;
            m_title = title;
            m_selected.clear();
            for (const QJsonValue &member : answer.first) {
                const qint64 id = RecordListModel::idOf(member.toObject());
                // Skips id 0 and duplicates: members with ids 3, 3 and 0 give the set [3].
                if (id != 0 && !m_selected.contains(id))
                    m_selected.append(id);
            }
            Q_EMIT selectionChanged();
            // Emitted after selectionChanged, so the sheet opens with the ticks already in place.
            Q_EMIT openRequested();
        },
        [this](const QString &failure) { Q_EMIT toast(failure, ToastKind::Failure); });
    co_await std::move(request);
}

void MembersEditor::toggle(qint64 id, bool on) {
    // Asking for the state the id already has does nothing and emits no signal; toggle(5, true)
    // with 5 present returns here.
    if (on == m_selected.contains(id))
        return;
    if (on)
        m_selected.append(id);
    else
        m_selected.removeAll(id);
    Q_EMIT selectionChanged();
}

void MembersEditor::save() {
    saveTask();
}

QCoro::Task<> MembersEditor::saveTask() {
    const std::shared_ptr<ChatwootApi> client = m_api();
    // A zero record id means no open has succeeded since construction or forget.
    if (!client || m_recordId == 0)
        co_return;
    auto request = m_requests->run(
        kSave, m_kind.saveOperation, m_kind.save(client, m_recordId, m_selected),
        [this] {
            Q_EMIT toast(m_kind.savedText, ToastKind::Success);
            Q_EMIT saved();
        },
        [this](const QString &failure) { Q_EMIT toast(failure, ToastKind::Failure); });
    co_await std::move(request);
}
