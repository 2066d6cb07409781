#pragma once
#include "models/ProfileResult.h"
#include "models/ServerConfig.h"
#include "models/VozuAccount.h"
#include "models/VozuMessage.h"
#include "services/ChatwootCable.h"
#include "services/LruCache.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <memory>

class ChatwootApi;
class QNetworkAccessManager;

// One open account on one server, and everything the screens of that account talk through:
// one network manager for every request and download, the REST client, the live channel, the
// account's caches (first pages of conversations for an instant reopen, composer drafts) and
// the clock. The workspace makes one when it binds an account and disposes it when it switches
// or goes. Nothing here is shared with another session, so sessions can run side by side.
class AccountSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace")
    Q_PROPERTY(QString serverHost READ serverHost NOTIFY serverChanged)
    Q_PROPERTY(double accountId READ accountIdValue CONSTANT)
    Q_PROPERTY(QString accountName READ accountName CONSTANT)
public:
    struct Options {
        double timeoutScale = 1.0;        // tests and benchmarks shorten every wait with it
        std::function<QDateTime()> clock; // empty: the system clock
        qsizetype cachedPages = 40;
        qsizetype cachedDrafts = 200;
    };

    AccountSession(ServerConfig server, VozuAccount account, Options options, QObject *parent = nullptr);
    ~AccountSession() override;

    const ServerConfig &server() const { return m_server; }
    const VozuAccount &account() const { return m_account; }
    QString serverHost() const { return m_server.host(); }
    double accountIdValue() const { return double(m_account.id); }
    QString accountName() const { return m_account.name; }

    QNetworkAccessManager *network() const { return m_network.get(); }
    std::shared_ptr<QNetworkAccessManager> sharedNetwork() const { return m_network; }
    std::shared_ptr<ChatwootApi> api() const { return m_api; }
    double timeoutScale() const { return m_options.timeoutScale; }
    QDateTime now() const { return m_options.clock ? m_options.clock() : QDateTime::currentDateTime(); }

    // Refreshes the server record from the profile (pubsub token, agent, accounts); a field the
    // profile leaves out keeps what the record had. Throws what the profile request throws.
    QCoro::Task<ServerConfig> refreshProfile();
    void setServer(const ServerConfig &record);

    // The account's live channel, made from the record's pubsub token; null without one.
    // Shared by every screen of the session.
    ChatwootCable *startLive(const ChatwootCable::Intervals &intervals);
    void stopLive();
    ChatwootCable *cable() const { return m_cable; }

    // First pages by conversation id, for an instant reopen.
    LruCache<qint64, QList<VozuMessage>> &pages() { return m_pages; }
    // Unsent composer text by conversation id.
    LruCache<qint64, QString> &drafts() { return m_drafts; }

    // Ends the session: the channel closes, requests in flight are abandoned and no new one is
    // sent. Safe to call again.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void serverChanged();
    void disposed();

private:
    ServerConfig m_server;
    VozuAccount m_account;
    Options m_options;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<ChatwootApi> m_api;
    QPointer<ChatwootCable> m_cable;
    LruCache<qint64, QList<VozuMessage>> m_pages;
    LruCache<qint64, QString> m_drafts;
    bool m_disposed = false;
};
