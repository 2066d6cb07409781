#include "ConversationsScreen.h"
#include "core/OpenConversation.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/ChatwootApi.h"
#include "services/Notifications.h"
#include "services/Storage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcWorkspace, "qav.screens.workspace")

constexpr std::chrono::milliseconds kReloadDelay{500};
// A steady stream of events (a busy account) must not postpone the reload for as long as it
// lasts: the lists are never staler than this.
constexpr std::chrono::milliseconds kReloadCeiling{3000};

// The events after which the lists may be stale; the workspace reloads rather than patching
// rows from event data.
bool reloads(const QString &event) {
    static const QSet<QString> names{
        QStringLiteral("message.created"),
        QStringLiteral("conversation.created"),
        QStringLiteral("conversation.status_changed"),
        QStringLiteral("conversation.updated"),
        QStringLiteral("assignee.changed"),
        QStringLiteral("conversation.read"),
        QStringLiteral("conversation.resolved"),
    };
    return names.contains(event);
}

QCoro::Task<> storeLast(QString serverId, qint64 accountId) {
    try {
        co_await Storage::setLast(serverId, accountId);
    } catch (const std::exception &e) {
        // Only the next start is affected: it will not come back here by itself.
        qCWarning(lcWorkspace) << "last selection not stored:" << e.what();
    }
}
} // namespace

ConversationsScreen::ConversationsScreen(AppServices *services, QObject *parent)
    : ConversationsScreen(parent) {
    m_services = services;
    this->services();
}

ConversationsScreen::ConversationsScreen(QObject *parent)
    : QObject(parent) {
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        m_models.insert(tab, new ConversationListModel(this));
        m_lists.insert(tab, {});
        m_loading.insert(tab, true);
        m_counts.insert(tab, 0);
    }
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(kReloadDelay);
    m_reloadCeiling.setSingleShot(true);
    m_reloadCeiling.setInterval(kReloadCeiling);
    QObject::connect(&m_reloadTimer, &QTimer::timeout, this, &ConversationsScreen::reloadNow);
    QObject::connect(&m_reloadCeiling, &QTimer::timeout, this, &ConversationsScreen::reloadNow);
}

AppServices *ConversationsScreen::services() {
    if (m_servicesReady)
        return m_services;
    if (!m_services)
        m_services = AppServices::orDefault(this);
    m_servicesReady = true;
    for (ConversationListModel *model : std::as_const(m_models))
        model->setClock(m_services->config().clock);
    // A click on one of our notifications: the agent wants that conversation in front.
    QObject::connect(m_services->notifications(), &Notifications::conversationActivated, this,
                     [this](qint64 id) {
                         if (!m_disposed && id > 0)
                             Q_EMIT conversationRequested(id);
                     });
    return m_services;
}

void ConversationsScreen::stopPendingReload() {
    m_reloadTimer.stop();
    m_reloadCeiling.stop();
}

void ConversationsScreen::reloadNow() {
    stopPendingReload();
    loadAll();
}

ConversationsScreen::~ConversationsScreen() {
    stopPendingReload();
    disposeCable();
    endSession();
}

std::shared_ptr<ChatwootApi> ConversationsScreen::api() const {
    return m_session ? m_session->api() : nullptr;
}

void ConversationsScreen::endSession() {
    if (!m_session)
        return;
    AccountSession *session = m_session;
    m_session = nullptr;
    session->dispose();
    session->deleteLater();
}

void ConversationsScreen::setReloadDelay(std::chrono::milliseconds delay, std::chrono::milliseconds ceiling) {
    m_reloadTimer.setInterval(delay);
    m_reloadCeiling.setInterval(ceiling);
}

// ---- binding ----

void ConversationsScreen::start(const ServerConfig &server, const VozuAccount &account) {
    const bool otherAccount = server.id != m_server.id || account.id != m_account.id;
    m_server = server;
    m_account = account;
    if (otherAccount) {
        // Rows of the previous account must not stay under the new account's name.
        for (const QString &tab : {kMe, kUnassigned, kAll}) {
            m_lists[tab] = {};
            m_counts[tab] = 0;
            m_models.value(tab)->setConversations({});
        }
        Q_EMIT countsChanged();
    }
    Q_EMIT accountChanged();
    Q_EMIT serverChanged();
    bindTask();
}

QVariantList ConversationsScreen::accountsList() const {
    QVariantList out;
    for (const VozuAccount &a : m_server.accounts)
        out.append(QVariantMap{{QStringLiteral("id"), double(a.id)},
                               {QStringLiteral("name"), a.name},
                               {QStringLiteral("role"), a.role}});
    return out;
}

void ConversationsScreen::refreshAccounts() {
    if (!m_disposed)
        ensurePubsubTask();
}

void ConversationsScreen::switchAccount(double accountId) {
    const qint64 id = qint64(accountId);
    if (m_disposed || id == m_account.id)
        return;
    for (const VozuAccount &a : std::as_const(m_server.accounts)) {
        if (a.id == id) {
            // Conversation ids are per account: the one in the pane is not the new account's.
            setOpenConversationId(0);
            start(m_server, a);
            return;
        }
    }
}

void ConversationsScreen::open(const QString &serverId, qint64 accountId) {
    openTask(serverId, accountId);
}

void ConversationsScreen::retryOpen() {
    openTask(m_openServerId, m_openAccountId);
}

QCoro::Task<> ConversationsScreen::openTask(QString serverId, qint64 accountId) {
    QPointer<ConversationsScreen> self(this);
    m_openServerId = serverId;
    m_openAccountId = accountId;
    setOpenError(QString());
    QList<ServerConfig> servers;
    try {
        servers = co_await Storage::loadServers();
    } catch (const std::exception &e) {
        qCWarning(lcWorkspace) << "servers unreadable:" << e.what();
        if (self)
            failOpen(tr("Não foi possível ler os servidores salvos neste computador."));
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    for (const ServerConfig &s : servers) {
        if (s.id != serverId)
            continue;
        for (const VozuAccount &a : s.accounts) {
            if (a.id == accountId) {
                start(s, a);
                co_return;
            }
        }
    }
    failOpen(tr("Esta conta não está mais salva neste computador."));
}

void ConversationsScreen::failOpen(const QString &text) {
    // Nothing will load: the tabs must not keep spinning behind the error.
    for (const QString &tab : {kMe, kUnassigned, kAll})
        setLoading(tab, false);
    setOpenError(text);
}

void ConversationsScreen::setOpenError(const QString &text) {
    if (m_openError == text)
        return;
    m_openError = text;
    Q_EMIT openErrorChanged();
}

QCoro::Task<> ConversationsScreen::bindTask() {
    QPointer<ConversationsScreen> self(this);
    const quint64 generation = ++m_generation;
    storeLast(m_server.id, m_account.id);
    disposeCable();
    endSession();
    AccountSession::Options options;
    options.timeoutScale = services()->config().timeoutScale;
    options.clock = services()->config().clock;
    m_session = new AccountSession(m_server, m_account, options, this);
    Q_EMIT sessionChanged();
    for (const QString &tab : {kMe, kUnassigned, kAll})
        setLoading(tab, true);

    co_await ensurePubsubTask();
    if (!self || generation != m_generation || m_disposed)
        co_return;

    // The tabs first: they are what the agent waits for; the side data only decorates them.
    loadAll();
    loadChannelsTask();
    loadTeamsTask();
    loadAvailabilityTask();
    connectCable();
}

QCoro::Task<> ConversationsScreen::ensurePubsubTask() {
    QPointer<ConversationsScreen> self(this);
    QPointer<AccountSession> session = m_session;
    if (!session)
        co_return;
    ServerConfig record;
    try {
        record = co_await session->refreshProfile();
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "profile not refreshed:" << e.what();
        co_return;
    }
    if (!self || !session || session != m_session)
        co_return;
    m_server = record;
    // The tabs need only the fresh token; the keychain write goes on beside their loads.
    storeServerTask(m_server);
    Q_EMIT serverChanged();
}

QCoro::Task<> ConversationsScreen::storeServerTask(ServerConfig record) {
    try {
        co_await Storage::upsertServer(record);
    } catch (const std::exception &e) {
        qCWarning(lcWorkspace) << "server record not stored:" << e.what();
    }
}

// ---- tabs ----

void ConversationsScreen::dispose() {
    m_disposed = true;
    stopPendingReload();
    disposeCable();
    endSession();
    setLive(false);
}

void ConversationsScreen::loadAll() {
    loadAllTask();
}

QCoro::Task<> ConversationsScreen::loadAllTask() {
    // Started together; each one applies its own answer as soon as it arrives.
    auto me = loadTask(kMe);
    auto unassigned = loadTask(kUnassigned);
    auto all = loadTask(kAll);
    co_await me;
    co_await unassigned;
    co_await all;
}

void ConversationsScreen::load(const QString &tab) {
    loadTask(tab);
}

void ConversationsScreen::refresh(const QString &tab) {
    loadTask(tab, true);
}

QCoro::Task<> ConversationsScreen::loadTask(QString tab, bool pulled) {
    if (!m_models.contains(tab) || !api() || m_disposed)
        co_return;
    if (pulled)
        setRefreshing(tab, true);
    QPointer<ConversationsScreen> self(this);
    const quint64 generation = m_generation;
    const quint64 seq = ++m_issued[tab];
    const std::shared_ptr<ChatwootApi> api = this->api();
    const qint64 teamFilter = m_teamFilter;
    setLoading(tab, true);

    std::optional<qint64> team;
    if (teamFilter >= 1)
        team = teamFilter;
    ConversationsPage page;
    bool ok = false;
    try {
        page = co_await api->conversations(tab, m_statusFilter, QString(), team);
        ok = true;
    } catch (const std::exception &e) {
        // The tab keeps its rows and count; the next trigger loads again.
        qCInfo(lcWorkspace) << "tab" << tab << "not loaded:" << e.what();
    }
    if (!self || generation != m_generation)
        co_return;

    if (ok && seq > m_shown.value(tab)) {
        m_shown[tab] = seq;
        QJsonArray rows;
        if (teamFilter == kWithoutTeam) {
            for (const QJsonValue &v : page.payload)
                if (!conversation::hasTeam(v.toObject()))
                    rows.append(v);
        } else {
            rows = page.payload;
        }
        int count = int(rows.size());
        if (teamFilter == kAllTeams)
            count = int(tab == kMe ? page.mine() : tab == kUnassigned ? page.unassigned() : page.all());
        m_lists[tab] = rows;
        showList(tab);
        if (m_counts.value(tab) != count) {
            m_counts[tab] = count;
            Q_EMIT countsChanged();
        }
    }
    // Only the newest request of the tab ends its loading state: an overtaken one says nothing
    // about what will be shown.
    if (seq == m_issued.value(tab)) {
        setLoading(tab, false);
        setRefreshing(tab, false);
    }
}

void ConversationsScreen::showList(const QString &tab) {
    const QJsonArray &rows = m_lists.value(tab);
    if (tab != kMe) {
        m_models.value(tab)->setConversations(rows);
        return;
    }
    // The server's "me" already means the token's agent; this guards against answers that mix
    // in other agents' conversations.
    QJsonArray mine;
    for (const QJsonValue &v : rows)
        if (m_server.agentId != 0 && conversation::assigneeId(v.toObject()) == m_server.agentId)
            mine.append(v);
    m_models.value(tab)->setConversations(mine);
}

void ConversationsScreen::changeStatus(const QString &status) {
    if (m_statusFilter != status) {
        m_statusFilter = status;
        Q_EMIT statusFilterChanged();
    }
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        m_lists[tab] = {};
        m_models.value(tab)->setConversations({});
        setLoading(tab, true);
    }
    loadAll();
}

void ConversationsScreen::setTeamFilter(qint64 filter) {
    if (m_teamFilter != filter) {
        m_teamFilter = filter;
        Q_EMIT teamFilterChanged();
        Q_EMIT teamFilterLabelChanged();
    }
    loadAll();
}

QString ConversationsScreen::teamFilterLabel() const {
    if (m_teamFilter == kWithoutTeam)
        return tr("Sem fila");
    if (m_teamFilter >= 1) {
        for (const QJsonValue &v : m_teams) {
            const QJsonObject t = v.toObject();
            if (t.value(QLatin1String("id")).toInteger() != m_teamFilter)
                continue;
            const QString name = t.value(QLatin1String("name")).toString();
            return name.isEmpty() ? tr("Fila") : name;
        }
    }
    return tr("Todas as filas");
}

QVariantMap ConversationsScreen::loadingMap() const {
    QVariantMap out;
    for (auto it = m_loading.cbegin(); it != m_loading.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QVariantMap ConversationsScreen::refreshingMap() const {
    QVariantMap out;
    for (const QString &tab : {kMe, kUnassigned, kAll})
        out.insert(tab, m_refreshing.contains(tab));
    return out;
}

void ConversationsScreen::setRefreshing(const QString &tab, bool refreshing) {
    if (m_refreshing.contains(tab) == refreshing)
        return;
    if (refreshing)
        m_refreshing.insert(tab);
    else
        m_refreshing.remove(tab);
    Q_EMIT refreshingChanged();
}

void ConversationsScreen::setLoading(const QString &tab, bool loading) {
    if (m_loading.value(tab) == loading)
        return;
    m_loading[tab] = loading;
    Q_EMIT loadingChanged();
}

// ---- side data ----

QCoro::Task<> ConversationsScreen::loadTeamsTask() {
    QPointer<ConversationsScreen> self(this);
    const quint64 generation = m_generation;
    const std::shared_ptr<ChatwootApi> api = this->api();
    if (!api)
        co_return;
    QJsonArray teams;
    try {
        teams = co_await api->teams();
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "teams not loaded:" << e.what();
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    m_teams = teams;
    Q_EMIT teamsChanged();
    Q_EMIT teamFilterLabelChanged();
}

QCoro::Task<> ConversationsScreen::loadChannelsTask() {
    QPointer<ConversationsScreen> self(this);
    const quint64 generation = m_generation;
    const std::shared_ptr<ChatwootApi> api = this->api();
    if (!api)
        co_return;
    QJsonArray inboxes;
    try {
        inboxes = co_await api->inboxes();
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "inboxes not loaded:" << e.what();
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    QHash<qint64, QString> channels;
    for (const QJsonValue &v : inboxes) {
        const QJsonObject inbox = v.toObject();
        const QJsonValue type = inbox.value(QLatin1String("channel_type"));
        channels.insert(inbox.value(QLatin1String("id")).toInteger(),
                        type.isString() ? type.toString() : QString());
    }
    m_channels = channels;
    for (ConversationListModel *m : std::as_const(m_models))
        m->setChannels(m_channels);
    Q_EMIT channelsChanged();
}

QCoro::Task<> ConversationsScreen::loadAvailabilityTask() {
    QPointer<ConversationsScreen> self(this);
    const quint64 generation = m_generation;
    const std::shared_ptr<ChatwootApi> api = this->api();
    if (!api)
        co_return;
    const quint64 change = m_availabilityChange;
    QString availability;
    try {
        availability = co_await api->myAvailability();
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "availability not loaded:" << e.what();
        co_return;
    }
    // A choice the agent made while this was on its way is newer than the server's answer.
    if (!self || generation != m_generation || change != m_availabilityChange)
        co_return;
    if (m_availability != availability) {
        m_availability = availability;
        Q_EMIT availabilityChanged();
    }
}

void ConversationsScreen::setAvailability(const QString &value) {
    setAvailabilityTask(value);
}

QCoro::Task<> ConversationsScreen::setAvailabilityTask(QString value) {
    QPointer<ConversationsScreen> self(this);
    const std::shared_ptr<ChatwootApi> api = this->api();
    const QString previous = m_availability;
    const quint64 change = ++m_availabilityChange;
    if (m_availability != value) {
        m_availability = value;
        Q_EMIT availabilityChanged();
    }
    if (!api)
        co_return;
    try {
        co_await api->setAvailability(value);
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "availability not changed:" << e.what();
        // A later choice owns the value now; its own answer decides.
        if (self && change == m_availabilityChange && m_availability != previous) {
            m_availability = previous;
            Q_EMIT availabilityChanged();
        }
    }
}

QString ConversationsScreen::availabilityLabelOf(const QString &value) {
    if (value == QLatin1String("online"))
        return tr("Disponível");
    if (value == QLatin1String("busy"))
        return tr("Ocupado");
    if (value == QLatin1String("offline"))
        return tr("Invisível");
    return {};
}

QColor ConversationsScreen::availabilityColorOf(const QString &value) {
    if (value == QLatin1String("online"))
        return QColor::fromRgba(0xFF00B894);
    if (value == QLatin1String("busy"))
        return QColor::fromRgba(0xFFF59E0B);
    return QColor::fromRgba(0xFF94A3B8);
}

QVariantList ConversationsScreen::availabilityOptions() {
    QVariantList out;
    for (const QString &value : {QStringLiteral("online"), QStringLiteral("busy"), QStringLiteral("offline")})
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), availabilityLabelOf(value)},
                               {QStringLiteral("color"), availabilityColorOf(value)}});
    return out;
}

bool ConversationsScreen::isAdminRole(const QString &role) {
    return role.isEmpty() || role == QLatin1String("administrator");
}

// ---- live channel ----

void ConversationsScreen::disposeCable() {
    if (!m_cable)
        return;
    m_cable->disconnect(this);
    m_cable = nullptr;
    if (m_session)
        m_session->stopLive();
}

void ConversationsScreen::connectCable() {
    stopPendingReload();
    disposeCable();
    m_confirmedSinceBind = false;
    setLive(false);
    ChatwootCable *cable = m_session ? m_session->startLive(m_cableIntervals) : nullptr;
    if (!cable)
        return; // no live updates: the lists still refresh on the agent's own triggers
    QPointer<ConversationsScreen> self(this);
    cable->setOnConnectionChanged([self, cable](bool connected) {
        if (self && self->m_cable == cable)
            self->onConnectionChanged(connected);
    });
    QObject::connect(cable, &ChatwootCable::eventArrived, this, &ConversationsScreen::onLiveEvent);
    m_cable = cable;
    cable->connect();
}

void ConversationsScreen::onConnectionChanged(bool connected) {
    // The server does not replay what it broadcast while we were away, so coming back after a
    // loss reloads once. The first confirmation follows the bind's own loads and adds nothing.
    const bool cameBack = connected && !m_live && m_confirmedSinceBind;
    if (connected)
        m_confirmedSinceBind = true;
    setLive(connected);
    if (cameBack)
        reloadNow();
}

void ConversationsScreen::setLive(bool live) {
    if (m_live == live)
        return;
    m_live = live;
    Q_EMIT liveChanged();
}

void ConversationsScreen::onLiveEvent(const CableEvent &event) {
    if (isAlertable(event, OpenConversation::id()))
        notifyTask(event.data);
    if (reloads(event.event)) {
        m_reloadTimer.start(); // restarts: one reload after the last event of a burst
        if (!m_reloadCeiling.isActive())
            m_reloadCeiling.start();
    }
}

bool ConversationsScreen::isAlertable(const CableEvent &event, std::optional<qint64> openConversation) {
    if (event.event != QLatin1String("message.created"))
        return false;
    const QJsonValue type = event.data.value(QLatin1String("message_type"));
    const bool incoming = (type.isDouble() && type.toDouble() == 0) ||
                          (type.isString() && type.toString() == QLatin1String("incoming"));
    if (!incoming || event.data.value(QLatin1String("private")).toBool(false))
        return false;
    // The same id the notification would carry, so what is suppressed is what would be shown.
    const qint64 conv = Notifications::noticeFor(event.data).conversationId;
    return !(openConversation && conv != 0 && conv == *openConversation);
}

QCoro::Task<> ConversationsScreen::notifyTask(QJsonObject data) {
    QPointer<ConversationsScreen> self(this);
    bool enabled = false;
    try {
        enabled = co_await Storage::notificationsEnabled();
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "notification preference unreadable:" << e.what();
        co_return;
    }
    if (!self || !enabled)
        co_return;
    const Notifications::Notice n = Notifications::noticeFor(data);
    Q_EMIT notificationRequested(n.title, n.body, n.conversationId);
}

namespace {
QCoro::Task<> showAlert(QPointer<Notifications> notifications, QString title, QString body,
                        qint64 conversationId) {
    if (!notifications)
        co_return;
    try {
        co_await notifications->showMessage(std::move(title), std::move(body), conversationId);
    } catch (const std::exception &e) {
        qCInfo(lcWorkspace) << "desktop alert not shown:" << e.what();
    }
}
} // namespace

void ConversationsScreen::setOpenConversationId(qint64 id) {
    if (m_openConversationId == id)
        return;
    m_openConversationId = id;
    Q_EMIT openConversationIdChanged();
}

void ConversationsScreen::setDesktopAlerts(bool on) {
    if (m_desktopAlerts == on)
        return;
    m_desktopAlerts = on;
    QObject::disconnect(m_alertConnection);
    if (on) {
        QPointer<Notifications> notifications = services()->notifications();
        m_alertConnection =
            QObject::connect(this, &ConversationsScreen::notificationRequested, this,
                             [notifications](const QString &title, const QString &body, qint64 id) {
                                 showAlert(notifications, title, body, id);
                             });
    }
    Q_EMIT desktopAlertsChanged();
}

void ConversationsScreen::pickTeamFilter(double filter) {
    if (qint64(filter) != m_teamFilter)
        setTeamFilter(qint64(filter));
}

void ConversationsScreen::bringToFront(QQuickItem *item) {
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    // Minimised: back to how it was (maximised stays maximised).
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->requestActivate();
}

void ConversationsScreen::maximiseAfterFirstFrame(QQuickItem *item) {
    if (!item || !services()->config().maximiseWorkspace)
        return;
    const auto whenShown = [](QQuickWindow *window) {
        if (!window)
            return;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, connection] {
            QObject::disconnect(*connection);
            window->showMaximized();
        });
    };
    if (item->window()) {
        whenShown(item->window());
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(item, &QQuickItem::windowChanged, item, [whenShown, connection](QQuickWindow *w) {
            if (!w)
                return;
            QObject::disconnect(*connection);
            whenShown(w);
        });
}

QJsonObject ConversationsScreen::conversationRecord(qint64 conversationId) const {
    for (const QString &tab : {kMe, kUnassigned, kAll}) {
        for (const QJsonValue &row : m_lists.value(tab)) {
            if (conversation::id(row.toObject()) == conversationId)
                return row.toObject();
        }
    }
    return QJsonObject{{QStringLiteral("id"), conversationId}};
}

ConversationScreen *ConversationsScreen::createConversation(double conversationId, QObject *owner) {
    const QJsonObject record = conversationRecord(qint64(conversationId));
    ConversationScreen::Params params;
    params.session = m_session;
    params.conversationId = qint64(conversationId);
    params.contactId = conversation::contactId(record);
    params.contactName = conversation::contactName(record);
    params.contactThumbnail = conversation::thumbnail(record);
    params.initialStatus = record.value(QLatin1String("status")).toString(QStringLiteral("open"));
    params.assigneeId = conversation::assigneeId(record);
    auto *screen = new ConversationScreen(owner);
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    screen->open(params);
    return screen;
}
