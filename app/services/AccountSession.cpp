/*
 * Builds and runs one account's session: the constructor makes a network manager that the REST
 * client shares, and sizes both caches from the options. refreshProfile merges a fresh profile
 * into the server record, startLive and stopLive keep at most one live channel, and dispose tears
 * it all down once. Once disposed, refreshProfile returns an empty record and startLive returns
 * null.
 */
#include "AccountSession.h"
#include "services/ChatwootApi.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

// m_api reads m_network and m_server, so both must stay declared before it in the class.
AccountSession::AccountSession(ServerConfig server, VozuAccount account, Options options, QObject *parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_account(std::move(account))
    , m_options(std::move(options))
    , m_network(std::make_shared<QNetworkAccessManager>())
    , m_api(std::make_shared<ChatwootApi>(m_network, m_server.baseUrl(), m_server.token, m_account.id,
                                          m_options.timeoutScale))
    , m_pages(m_options.cachedPages)
    , m_drafts(m_options.cachedDrafts) {}

AccountSession::~AccountSession() {
    dispose();
}

QCoro::Task<ServerConfig> AccountSession::refreshProfile() {
    // The session may be destroyed while the profile request is awaited; self and m_disposed are
    // checked before any member is touched.
    QPointer<AccountSession> self(this);
    const ProfileResult profile =
        co_await ChatwootApi::validate(m_server.baseUrl(), m_server.token, m_network, m_options.timeoutScale);
    if (!self || m_disposed)
        co_return ServerConfig();
    ServerConfig record = m_server;
    if (!profile.pubsubToken.isEmpty())
        record.pubsubToken = profile.pubsubToken;
    if (profile.agentId != 0)
        record.agentId = profile.agentId;
    if (!profile.name.isEmpty())
        record.agentName = profile.name;
    if (!profile.email.isEmpty())
        record.agentEmail = profile.email;
    if (!profile.accounts.isEmpty())
        record.accounts = profile.accounts;
    // Emits serverChanged even when no field changed.
    setServer(record);
    co_return record;
}

void AccountSession::setServer(const ServerConfig &record) {
    m_server = record;
    Q_EMIT serverChanged();
}

ChatwootCable *AccountSession::startLive(const ChatwootCable::Intervals &intervals) {
    // Stopping first keeps one channel at a time; without a pubsub token, e.g. before
    // refreshProfile supplied one, nothing is started.
    stopLive();
    if (m_disposed || m_server.pubsubToken.isEmpty())
        return nullptr;
    m_cable =
        new ChatwootCable(m_server.cableUrl(), m_server.pubsubToken, m_account.id, m_server.agentId, this);
    m_cable->setIntervals(intervals);
    return m_cable;
}

void AccountSession::stopLive() {
    if (!m_cable)
        return;
    ChatwootCable *cable = m_cable;
    // Cleared before dispose, so a stopLive reached again during the dispose finds nothing to
    // stop; deletion waits for the event loop.
    m_cable = nullptr;
    cable->dispose();
    cable->deleteLater();
}

void AccountSession::dispose() {
    if (m_disposed)
        return;
    // Set first so that a call reached again returns at once.
    m_disposed = true;
    stopLive();
    m_api->close();
    // Answers still on their way would land in screens that have moved on.
    const auto inFlight = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : inFlight)
        reply->abort();
    Q_EMIT disposed();
}
