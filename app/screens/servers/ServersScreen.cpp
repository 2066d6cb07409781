#include "ServersScreen.h"
#include "core/RequestRunner.h"
#include "services/AppServices.h"
#include "services/Storage.h"

#include <QPointer>

ServersScreen::ServersScreen(QObject *parent)
    : QObject(parent)
    , m_servers(new ServersModel(this))
    , m_requests(new RequestRunner(this)) {}

void ServersScreen::load() {
    loadTask();
}

QCoro::Task<> ServersScreen::loadTask() {
    // A failed read keeps the list shown as it was; the next pull tries again.
    const auto ended = [this] {
        if (m_loading) {
            m_loading = false;
            Q_EMIT loadingChanged();
        }
    };
    auto request = m_requests->run(
        QStringLiteral("load"), Operation::LoadServers, Storage::loadServers(),
        [this, ended](QList<ServerConfig> servers) {
            m_servers->setServers(servers);
            ended();
            // With nothing stored and a server suggested for this run, the add-server screen
            // opens by itself, once: a newcomer has nothing else to do here.
            const AppServices *services = AppServices::of(this);
            if (servers.isEmpty() && !m_suggestionOffered && services &&
                !services->config().suggestedServerUrl.isEmpty()) {
                m_suggestionOffered = true;
                Q_EMIT addServerRequested();
            }
        },
        [ended](const QString &) { ended(); });
    co_await std::move(request);
}

void ServersScreen::addServer() {
    Q_EMIT addServerRequested();
}

void ServersScreen::addServerAnswered(bool saved) {
    if (saved)
        load();
}

void ServersScreen::removeServer(const QString &serverId) {
    if (const ServerConfig *s = m_servers->find(serverId))
        Q_EMIT removeRequested(serverId, s->host());
}

void ServersScreen::removeConfirmed(const QString &serverId) {
    removeTask(serverId);
}

QCoro::Task<> ServersScreen::removeTask(QString serverId) {
    QPointer<ServersScreen> self(this);
    auto request = m_requests->run(QStringLiteral("remove"), Operation::RemoveServer,
                                   Storage::removeServer(serverId), [] {});
    co_await std::move(request);
    // Reloaded either way: the list shows what is stored, removed or not.
    if (self)
        co_await loadTask();
}

void ServersScreen::openAccount(const QString &serverId, qint64 accountId) {
    openAccountTask(serverId, accountId);
}

QCoro::Task<> ServersScreen::openAccountTask(QString serverId, qint64 accountId) {
    const ServerConfig *server = m_servers->find(serverId);
    if (!server)
        co_return;
    QString accountName;
    for (const VozuAccount &a : server->accounts)
        if (a.id == accountId)
            accountName = a.name;
    const QString host = server->host();
    // The workspace opens even when the choice is not stored; only the next start will not
    // return to it.
    const auto open = [this, serverId, accountId, host, accountName] {
        Q_EMIT workspaceRequested(serverId, accountId, host, accountName);
    };
    auto request =
        m_requests->run(QStringLiteral("open"), Operation::RememberAccount,
                        Storage::setLast(serverId, accountId), open, [open](const QString &) { open(); });
    co_await std::move(request);
}
