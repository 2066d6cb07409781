/*
 * Coordinates the workspace for one account. open reads the stored servers and picks one account.
 * bindTask replaces the AccountSession, binds the tabs, availability and selection to it,
 * refreshes the profile, then loads the lists and starts the live cable. Live events go to the
 * alerts, and the ones that may stale the lists trigger the debounced m_reload; a reconnection
 * after a loss flushes it once. QPointer guards and m_generation stop continuations after
 * destruction or a newer bind, and dispose stops everything. It also holds window helpers and
 * builds conversation screens.
 */
#include "ConversationsScreen.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/ChatwootApi.h"
#include "services/Storage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <exception>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcWorkspace, "qav.screens.workspace")

// The events after which the lists may be stale; the workspace reloads rather than patching
// rows from event data.
bool reloads(const QString &event) {
    // Built once, on the first call.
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

// Not awaited by its caller; a failed write is only logged.
QCoro::Task<> storeLast(QString serverId, qint64 accountId) {
    try {
        co_await Storage::setLast(serverId, accountId);
    } catch (const std::exception &e) {
        // Only the next start is affected: it will not come back here by itself.
        qCWarning(lcWorkspace) << "last selection not stored:" << e.what();
    }
}
} // namespace

// Runs the plain constructor first, then wires the given services at once instead of waiting for
// the first services() call.
ConversationsScreen::ConversationsScreen(AppServices *services, QObject *parent)
    : ConversationsScreen(parent) {
    m_services = services;
    this->services();
}

ConversationsScreen::ConversationsScreen(QObject *parent)
    : QObject(parent)
    , m_tabs(new WorkspaceTabs(this))
    , m_availability(new AgentAvailability(this))
    , m_alerts(new WorkspaceAlerts(this))
    , m_selection(new WorkspaceSelection(m_tabs, this))
    , m_reload([this] { m_tabs->loadAll(); }, liveReload::kDelay, liveReload::kCeiling) {}

// Resolves the services once: the default instance when none were given, then the tabs' clock and
// the alerts' notifications are set a single time.
AppServices *ConversationsScreen::services() {
    if (m_servicesReady)
        return m_services;
    if (!m_services)
        m_services = AppServices::orDefault(this);
    m_servicesReady = true;
    m_tabs->setClock(m_services->config().clock);
    m_alerts->setNotifications(m_services->notifications());
    return m_services;
}

ConversationsScreen::~ConversationsScreen() {
    // The reload is cancelled first, and the cable is disposed before the session ends, because
    // disposeCable calls stopLive on m_session.
    m_reload.cancel();
    disposeCable();
    endSession();
}

void ConversationsScreen::endSession() {
    if (!m_session)
        return;
    AccountSession *session = m_session;
    // Cleared before dispose, then deleted later rather than at once, so the object outlives the
    // current call.
    m_session = nullptr;
    session->dispose();
    session->deleteLater();
}

void ConversationsScreen::setReloadDelay(std::chrono::milliseconds delay, std::chrono::milliseconds ceiling) {
    m_reload.setIntervals(delay, ceiling);
}

// ---- binding ----

void ConversationsScreen::start(const ServerConfig &server, const VozuAccount &account) {
    // Compared before the fields are overwritten; bindTask reads the flag once and resets it.
    m_otherAccount = server.id != m_server.id || account.id != m_account.id;
    m_server = server;
    m_account = account;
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
    // Refreshing the profile rewrites m_server, and with it the account list.
    if (!m_disposed)
        ensurePubsubTask();
}

void ConversationsScreen::switchAccount(double accountId) {
    const qint64 id = qint64(accountId);
    // The double from QML is truncated to an integer id; the current account or a disposed screen
    // does nothing.
    if (m_disposed || id == m_account.id)
        return;
    for (const VozuAccount &a : std::as_const(m_server.accounts)) {
        if (a.id == id) {
            // Conversation ids are per account: the one in the pane is not the new account's.
            setOpenConversationId(0);
            // An id not among the server's accounts falls through the loop with no effect.
            start(m_server, a);
            return;
        }
    }
}

void ConversationsScreen::open(const QString &serverId, qint64 accountId) {
    openTask(serverId, accountId);
}

void ConversationsScreen::retryOpen() {
    // Repeats the last ids asked for, stored even when that open failed.
    openTask(m_openServerId, m_openAccountId);
}

QCoro::Task<> ConversationsScreen::openTask(QString serverId, qint64 accountId) {
    // The screen may be destroyed while the storage read is awaited; self turns null then.
    QPointer<ConversationsScreen> self(this);
    m_openServerId = serverId;
    m_openAccountId = accountId;
    // A retry starts with the previous error cleared.
    setOpenError(QString());
    Storage::StoredServers stored;
    try {
        stored = co_await Storage::readServers();
    } catch (const std::exception &e) {
        qCWarning(lcWorkspace) << "servers unreadable:" << e.what();
        if (self)
            failOpen(tr("Não foi possível ler os servidores salvos neste computador."));
        co_return;
    }
    // A screen disposed during the read does not start a session.
    if (!self || m_disposed)
        co_return;
    for (const ServerConfig &s : stored.servers) {
        if (s.id != serverId)
            continue;
        for (const VozuAccount &a : s.accounts) {
            if (a.id == accountId) {
                start(s, a);
                co_return;
            }
        }
    }
    // Not gone: its record may be the one that could not be read.
    failOpen(stored.damaged ? tr("Não foi possível ler os servidores salvos neste computador.")
                            : tr("Esta conta não está mais salva neste computador."));
}

void ConversationsScreen::failOpen(const QString &text) {
    // Nothing will load: the tabs must not keep spinning behind the error.
    m_tabs->stopLoading();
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
    // A newer bind raises the counter, so this one stops after its await instead of loading on
    // top.
    const quint64 generation = ++m_generation;
    storeLast(m_server.id, m_account.id);
    // The cable goes first, since disposeCable uses the session that endSession clears.
    disposeCable();
    endSession();
    AccountSession::Options options;
    options.timeoutScale = services()->config().timeoutScale;
    options.clock = services()->config().clock;
    m_session = new AccountSession(m_server, m_account, options, this);
    // Passes the other-account flag and resets it, so only the first bind after a change sees
    // true.
    m_tabs->bind(m_session, std::exchange(m_otherAccount, false));
    m_availability->bind(m_session);
    m_selection->bind(m_session);
    Q_EMIT sessionChanged();

    // Awaited so the loads below use the refreshed profile; a refresh failure is only logged, and
    // the loads still run.
    co_await ensurePubsubTask();
    if (!self || generation != m_generation || m_disposed)
        co_return;

    // The tabs first: they are what the agent waits for; the side data only decorates them.
    m_tabs->loadAll();
    m_tabs->loadChannelsTask();
    m_tabs->loadTeamsTask();
    m_availability->loadTask();
    connectCable();
}

QCoro::Task<> ConversationsScreen::ensurePubsubTask() {
    QPointer<ConversationsScreen> self(this);
    // Captured so an answer arriving after a rebind, when m_session is another session, is
    // dropped.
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
    // Replaces the whole record, including its account list, with the refreshed one.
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
    // Set first: opens, account switches and refreshes still on their way check this flag and
    // stop.
    m_disposed = true;
    m_alerts->stop();
    m_selection->bind(nullptr);
    m_reload.cancel();
    disposeCable();
    endSession();
    setLive(false);
}

bool ConversationsScreen::isAdminRole(const QString &role) {
    // An empty role counts as administrator.
    return role.isEmpty() || role == QLatin1String("administrator");
}

// ---- live channel ----

void ConversationsScreen::disposeCable() {
    if (!m_cable)
        return;
    // Only this screen's connections to the cable are cut; the session's stopLive ends the channel
    // itself.
    m_cable->disconnect(this);
    m_cable = nullptr;
    if (m_session)
        m_session->stopLive();
}

void ConversationsScreen::connectCable() {
    m_reload.cancel();
    disposeCable();
    // Reset so the first confirmation from this cable is not taken as a comeback.
    m_confirmedSinceBind = false;
    setLive(false);
    ChatwootCable *cable = m_session ? m_session->startLive(m_cableIntervals) : nullptr;
    if (!cable)
        return; // no live updates: the lists still refresh on the agent's own triggers
    QPointer<ConversationsScreen> self(this);
    // A cable already replaced by a newer one is ignored through the m_cable == cable check.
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
        m_reload.flush();
}

void ConversationsScreen::setLive(bool live) {
    if (m_live == live)
        return;
    m_live = live;
    Q_EMIT liveChanged();
}

void ConversationsScreen::onLiveEvent(const CableEvent &event) {
    m_alerts->onLiveEvent(event);
    // The alerts see every event; only the names in reloads schedule a reload.
    if (reloads(event.event))
        m_reload.trigger();
}

void ConversationsScreen::setOpenConversationId(qint64 id) {
    if (m_openConversationId == id)
        return;
    m_openConversationId = id;
    Q_EMIT openConversationIdChanged();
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
        // The shared connection lets the slot disconnect itself, so only the first swapped frame
        // maximises.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, connection] {
            QObject::disconnect(*connection);
            window->showMaximized();
        });
    };
    // With no window yet, it waits for windowChanged; a null window keeps waiting.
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

ConversationScreen *ConversationsScreen::createConversation(double conversationId, QObject *owner,
                                                            const QVariantMap &given) {
    const QJsonObject handed = QJsonObject::fromVariantMap(given);
    // The map handed in is used when its id matches; otherwise the tabs' record for that id.
    const QJsonObject record = conversation::id(handed) == qint64(conversationId)
                                   ? handed
                                   : m_tabs->conversationRecord(qint64(conversationId));
    ConversationScreen::Params params;
    params.session = m_session;
    params.conversationId = qint64(conversationId);
    params.contactId = conversation::contactId(record);
    params.contactName = conversation::contactName(record);
    params.contactThumbnail = conversation::thumbnail(record);
    // A record without "status" opens as "open".
    params.initialStatus = record.value(QLatin1String("status")).toString(QStringLiteral("open"));
    params.assigneeId = conversation::assigneeId(record);
    // {"id"} alone: a notification, "#id" in the search or another list opened one the tabs do
    // not hold (filtered out, not loaded yet).
    params.readRecord = record.size() <= 1;
    auto *screen = new ConversationScreen(owner);
    // C++ ownership keeps the QML engine from deleting the screen; it lives as the owner's child.
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    screen->open(params);
    return screen;
}
