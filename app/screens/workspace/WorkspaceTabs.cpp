/*
 * Keeps the three conversation tabs loaded from the bound session and mirrored into their list
 * models. Each load runs through the RequestRunner under its tab's own key, and bind() drops
 * pending requests, so answers from before a rebind are not applied. An answer goes through
 * show(), which filters the rows, fills the model and sets the count. Success and failure both end
 * the tab's loading and refreshing marks. Status and team changes reset or keep rows and then
 * reload all three tabs, while teams and inbox channel types load on their own and feed the filter
 * label and every model.
 */
#include "WorkspaceTabs.h"
#include "core/RequestRunner.h"
#include "models/JsonRead.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <optional>

namespace {
const QString kTeamsKey = QStringLiteral("teams");
const QString kChannelsKey = QStringLiteral("channels");

// One request key per tab, for example "tab:unassigned", so each tab's loads are tracked apart
// from the other tabs and from the teams and channels requests.
QString tabKey(const QString &tab) {
    return QLatin1String("tab:") + tab;
}
} // namespace

WorkspaceTabs::WorkspaceTabs(QObject *parent)
    : QObject(parent)
    , m_requests(new RequestRunner(this)) {
    // Every map is seeded for all three tabs, with loading true, so each tab shows progress before
    // its first load has even started.
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        m_models.insert(tab, new ConversationListModel(this));
        m_lists.insert(tab, {});
        m_loading.insert(tab, true);
        m_counts.insert(tab, 0);
    }
}

void WorkspaceTabs::setClock(const std::function<QDateTime()> &clock) {
    for (ConversationListModel *model : std::as_const(m_models))
        model->setClock(clock);
}

void WorkspaceTabs::bind(AccountSession *session, bool otherAccount) {
    // Pending requests are dropped before the session changes, so an answer to the old session's
    // request cannot fill the new session's tabs.
    m_requests->dropPending();
    m_session = session;
    for (ConversationListModel *model : std::as_const(m_models))
        model->setServerUrl(session ? session->server().baseUrl() : QString());
    if (otherAccount) {
        for (const QString &tab : {kMe, kUnassigned, kAll}) {
            m_lists[tab] = {};
            m_counts[tab] = 0;
            m_models.value(tab)->setConversations({});
        }
        Q_EMIT countsChanged();
    }
    // Whether or not the account changed, every tab loses its pull mark and shows loading until
    // its next load ends.
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        setRefreshing(tab, false);
        setLoading(tab, true);
    }
}

void WorkspaceTabs::stopLoading() {
    // No load will come to end the progress marks, so they are turned off here by hand.
    m_requests->dropPending();
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        setLoading(tab, false);
        setRefreshing(tab, false);
    }
}

void WorkspaceTabs::loadAll() {
    loadAllTask();
}

QCoro::Task<> WorkspaceTabs::loadAllTask() {
    // Started together; each one applies its own answer as soon as it arrives.
    auto me = loadTask(kMe);
    // All three tasks are created before any await, so the requests run side by side; the awaits
    // only decide when loadAllTask itself completes.
    auto unassigned = loadTask(kUnassigned);
    auto all = loadTask(kAll);
    co_await me;
    co_await unassigned;
    co_await all;
}

void WorkspaceTabs::load(const QString &tab) {
    loadTask(tab);
}

void WorkspaceTabs::refresh(const QString &tab) {
    loadTask(tab, true);
}

QCoro::Task<> WorkspaceTabs::loadTask(QString tab, bool pulled) {
    // An unknown tab name or no session does nothing at all, and the tab's loading mark stays as
    // it was.
    if (!m_models.contains(tab) || !m_session)
        co_return;
    if (pulled)
        setRefreshing(tab, true);
    setLoading(tab, true);
    // The filter is captured now, so show() filters by the value the request was sent with even if
    // the agent changes it meanwhile. Only a value of 1 or more goes to the server as a team id;
    // any other value leaves the team out of the request.
    const qint64 teamFilter = m_teamFilter;
    std::optional<qint64> team;
    if (teamFilter >= 1)
        team = teamFilter;
    // Only the newest load of the tab ends its progress: an overtaken one says nothing about
    // what will be shown. A failed one keeps the rows and count; the next trigger loads again.
    const auto ended = [this, tab] {
        setLoading(tab, false);
        setRefreshing(tab, false);
    };
    const std::shared_ptr<ChatwootApi> api = m_session->api();
    auto request = m_requests->run(
        tabKey(tab), Operation::LoadTab, api->conversations(tab, m_statusFilter, QString(), team),
        [this, tab, teamFilter, ended](ConversationsPage page) {
            show(tab, page, teamFilter);
            ended();
        },
        [ended](const QString &) { ended(); });
    co_await std::move(request);
}

void WorkspaceTabs::show(const QString &tab, const ConversationsPage &page, qint64 teamFilter) {
    QJsonArray rows;
    // Example: a page of 20 rows, 5 of them without a team, leaves 5 rows and a count of 5.
    if (teamFilter == kWithoutTeam) {
        for (const QJsonValue &v : page.payload)
            if (!conversation::hasTeam(v.toObject()))
                rows.append(v);
    } else {
        rows = page.payload;
    }
    int count = int(rows.size());
    // Only with every team does the count come from the page's own per-tab totals; under any team
    // filter it is the number of rows kept.
    if (teamFilter == kAllTeams)
        count = int(tab == kMe ? page.mine() : tab == kUnassigned ? page.unassigned() : page.all());
    m_lists[tab] = rows;
    if (tab != kMe) {
        m_models.value(tab)->setConversations(rows);
    } else {
        // The server's "me" already means the token's agent; this guards against answers that
        // mix in other agents' conversations.
        const qint64 agentId = m_session ? m_session->server().agentId : 0;
        QJsonArray mine;
        for (const QJsonValue &v : rows)
            if (agentId != 0 && conversation::assigneeId(v.toObject()) == agentId)
                mine.append(v);
        m_models.value(tab)->setConversations(mine);
    }
    // The signal is emitted only when the tab's count really changed.
    if (m_counts.value(tab) != count) {
        m_counts[tab] = count;
        Q_EMIT countsChanged();
    }
}

void WorkspaceTabs::changeStatus(const QString &status) {
    if (m_statusFilter != status) {
        m_statusFilter = status;
        Q_EMIT statusFilterChanged();
    }
    // The lists are emptied as well as the models, so conversationRecord() cannot hand back a row
    // of the previous status.
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        m_lists[tab] = {};
        m_models.value(tab)->setConversations({});
        setLoading(tab, true);
    }
    loadAll();
}

void WorkspaceTabs::setTeamFilter(qint64 filter) {
    if (m_teamFilter != filter) {
        m_teamFilter = filter;
        Q_EMIT teamFilterChanged();
        Q_EMIT teamFilterLabelChanged();
    }
    // This reloads even when the value is unchanged; pickTeamFilter() is the caller that skips an
    // unchanged choice.
    loadAll();
}

void WorkspaceTabs::pickTeamFilter(double filter) {
    if (qint64(filter) != m_teamFilter)
        setTeamFilter(qint64(filter));
}

QString WorkspaceTabs::teamFilterLabel() const {
    if (m_teamFilter == kWithoutTeam)
        return tr("Sem fila");
    // When the team is not in m_teams yet, the label falls back to every team; loadTeamsTask()
    // re-emits the label signal once the teams arrive.
    if (m_teamFilter >= 1) {
        for (const QJsonValue &v : m_teams) {
            const QJsonObject t = v.toObject();
            if (json::intOr(t.value(QLatin1String("id"))) != m_teamFilter)
                continue;
            const QString name = t.value(QLatin1String("name")).toString();
            return name.isEmpty() ? tr("Fila") : name;
        }
    }
    return tr("Todas as filas");
}

QVariantMap WorkspaceTabs::loadingMap() const {
    QVariantMap out;
    for (auto it = m_loading.cbegin(); it != m_loading.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QVariantMap WorkspaceTabs::refreshingMap() const {
    QVariantMap out;
    for (const QString &tab : {kMe, kUnassigned, kAll})
        out.insert(tab, m_refreshing.contains(tab));
    return out;
}

void WorkspaceTabs::setRefreshing(const QString &tab, bool refreshing) {
    // A tab already in the requested state causes no signal.
    if (m_refreshing.contains(tab) == refreshing)
        return;
    if (refreshing)
        m_refreshing.insert(tab);
    else
        m_refreshing.remove(tab);
    Q_EMIT refreshingChanged();
}

void WorkspaceTabs::setLoading(const QString &tab, bool loading) {
    if (m_loading.value(tab) == loading)
        return;
    m_loading[tab] = loading;
    Q_EMIT loadingChanged();
}

QCoro::Task<> WorkspaceTabs::loadTeamsTask() {
    if (!m_session)
        co_return;
    const std::shared_ptr<ChatwootApi> api = m_session->api();
    auto request = m_requests->run(kTeamsKey, Operation::LoadTeams, api->teams(), [this](QJsonArray teams) {
        m_teams = teams;
        Q_EMIT teamsChanged();
        Q_EMIT teamFilterLabelChanged();
    });
    co_await std::move(request);
}

QCoro::Task<> WorkspaceTabs::loadChannelsTask() {
    if (!m_session)
        co_return;
    const std::shared_ptr<ChatwootApi> api = m_session->api();
    auto request =
        m_requests->run(kChannelsKey, Operation::LoadInboxes, api->inboxes(), [this](QJsonArray inboxes) {
            // Maps inbox id to channel_type, with an empty string when the type is not a string.
            // The whole map is replaced and pushed to every model.
            QHash<qint64, QString> channels;
            for (const QJsonValue &v : inboxes) {
                const QJsonObject inbox = v.toObject();
                const QJsonValue type = inbox.value(QLatin1String("channel_type"));
                channels.insert(json::intOr(inbox.value(QLatin1String("id"))),
                                type.isString() ? type.toString() : QString());
            }
            m_channels = channels;
            for (ConversationListModel *m : std::as_const(m_models))
                m->setChannels(m_channels);
            Q_EMIT channelsChanged();
        });
    co_await std::move(request);
}

QJsonObject WorkspaceTabs::conversationRecord(qint64 conversationId) const {
    // Tabs are searched in the order me, unassigned, all, and the first row with the id wins.
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        for (const QJsonValue &row : m_lists.value(tab)) {
            if (conversation::id(row.toObject()) == conversationId)
                return row.toObject();
        }
    }
    return QJsonObject{{QStringLiteral("id"), conversationId}};
}
