#pragma once
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class QWebSocket;

// The simulator's ActionCable endpoint "/cable", behaving as Chatwoot's: a welcome on connect,
// pings with the epoch seconds from one server-wide timer, RoomChannel subscriptions checked by
// pubsub token (silence for an unknown token, as the real server; rejection on request), the
// identifier echoed as sent, presence kept while update_presence commands arrive, and broadcasts
// to the subscribers of a token. Test controls drop, stall or refuse connections and record
// every frame the clients send.
class CableHub : public QObject {
    Q_OBJECT
public:
    // What happens to a connection the moment it is upgraded.
    enum class Admission {
        Accept,
        CloseOnOpen,      // close handshake right after the upgrade, before the welcome
        CloseOnSubscribe, // record the first subscribe command, then close
    };
    Q_ENUM(Admission)
    // How dropConnections() ends the sockets.
    enum class Drop {
        Abort,              // no close frame: the client sees code 1006
        Close,              // close frame with code 1000
        DisconnectAndClose, // {"type":"disconnect","reason":"server_restart","reconnect":true}, then close
    };
    Q_ENUM(Drop)
    // One frame a client sent, as text, with the connection it came on.
    struct Command {
        int connection = 0;
        QString text;
        QDateTime at;
    };

    explicit CableHub(QObject *parent = nullptr);
    ~CableHub() override;

    void accept(std::unique_ptr<QWebSocket> socket);
    // Sends {"identifier": ..., "message": {"event": event, "data": data}} to every socket
    // subscribed with `pubsubToken`. Like the real listener, data.account_id is always present
    // (the subscription's account when `data` lacks it).
    void broadcast(const QString &pubsubToken, const QString &event, const QJsonObject &data);
    int connectionCount() const;
    // Whether a socket subscribed with this token has sent update_presence recently enough for
    // the real server to count the agent as online.
    bool isPresent(const QString &pubsubToken) const;

    // Tokens that may subscribe. While none is registered any non-empty token is accepted.
    // `userId` 0 and empty `accountIds` leave the user and the account unchecked.
    void addToken(const QString &pubsubToken, qint64 userId = 0, const QList<qint64> &accountIds = {});
    void setValidTokens(const QStringList &pubsubTokens);
    // The real RoomChannel answers an invalid subscribe with nothing at all; this sends
    // reject_subscription instead, to exercise a client's handling of it.
    void setRejectInvalid(bool reject) { m_rejectInvalid = reject; }

    void setAdmission(Admission admission) { m_admission = admission; }
    void dropConnections(Drop how);
    // The current connections stay open but get no frame at all from now on (a half-open socket
    // as after a sleep or a network change); their commands are ignored. New ones work normally.
    void stallConnections();
    // Sends a text frame as is to the subscribers of a token (every connection when empty).
    void sendRaw(const QString &pubsubToken, const QString &text);

    void setPingInterval(std::chrono::milliseconds interval);
    void setPresenceDuration(std::chrono::milliseconds duration) { m_presenceDuration = duration; }

    // Every frame received, oldest first, and those that are update_presence commands.
    QList<Command> commands() const { return m_commands; }
    QList<Command> presenceCommands(const QString &pubsubToken) const;
    void clearCommands() { m_commands.clear(); }
    // Connections accepted since the start (including refused ones), numbered from 1.
    int acceptedCount() const { return m_nextId - 1; }
    QList<QDateTime> acceptTimes() const { return m_acceptTimes; }
    // Subscriptions currently confirmed for a token, over all connections.
    int subscriberCount(const QString &pubsubToken) const;

Q_SIGNALS:
    void presenceChanged(const QString &pubsubToken, bool present);
    void commandReceived(const CableHub::Command &command);
    void subscriptionConfirmed(const QString &pubsubToken);
    void connectionClosed(int connection);

private:
    struct Subscription {
        QString identifier;
        QString token;
        qint64 accountId = 0;
        qint64 userId = 0;
    };
    struct Connection {
        int id = 0;
        QWebSocket *socket = nullptr;
        bool stalled = false;
        QList<Subscription> subscriptions;
    };
    struct TokenRule {
        qint64 userId = 0;
        QList<qint64> accountIds;
    };

    void onText(Connection *c, const QString &text);
    void onSubscribe(Connection *c, const QString &identifier);
    void onPerform(Connection *c, const QString &identifier, const QString &data);
    bool authorised(const Subscription &s) const;
    void markPresent(const Subscription &s);
    void broadcastPresence(const Subscription &s);
    void sendFrame(Connection *c, const QJsonObject &frame);
    void sendText(Connection *c, const QString &text);
    void ping();
    void remove(QWebSocket *socket);

    QList<Connection *> m_connections;
    QTimer m_pingTimer;
    int m_nextId = 1;
    Admission m_admission = Admission::Accept;
    bool m_rejectInvalid = false;
    QHash<QString, TokenRule> m_tokens;
    std::chrono::milliseconds m_presenceDuration{20000};
    // Per token: the user and account of its latest presence, and when it expires.
    struct Presence {
        qint64 userId = 0;
        qint64 accountId = 0;
        QTimer *expiry = nullptr;
    };
    QHash<QString, Presence> m_presence;
    QList<Command> m_commands;
    QList<QDateTime> m_acceptTimes;
};
