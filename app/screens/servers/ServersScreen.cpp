#include "ServersScreen.h"
#include "services/Storage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcServers, "qav.screens.servers")
} // namespace

ServersScreen::ServersScreen(QObject *parent)
    : QObject(parent)
    , m_servers(new ServersModel(this)) {}

void ServersScreen::load() {
    loadTask();
}

QCoro::Task<> ServersScreen::loadTask() {
    QPointer<ServersScreen> self(this);
    QList<ServerConfig> servers;
    bool ok = false;
    try {
        servers = co_await Storage::loadServers();
        ok = true;
    } catch (const std::exception &e) {
        // The list shown stays as it was; the next pull tries again.
        qCWarning(lcServers) << "servers unreadable:" << e.what();
    }
    if (!self)
        co_return;
    if (ok)
        m_servers->setServers(servers);
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged();
    }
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
    try {
        co_await Storage::removeServer(serverId);
    } catch (const std::exception &e) {
        qCWarning(lcServers) << "server not removed:" << e.what();
    }
    if (!self)
        co_return;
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
    QPointer<ServersScreen> self(this);
    try {
        co_await Storage::setLast(serverId, accountId);
    } catch (const std::exception &e) {
        // The workspace still opens; only the next start will not return to it.
        qCWarning(lcServers) << "last selection not stored:" << e.what();
    }
    if (!self)
        co_return;
    Q_EMIT workspaceRequested(serverId, accountId, host, accountName);
}
