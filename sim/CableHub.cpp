/*
 * Runs an in-process ActionCable server over the QWebSockets handed to accept(). Each socket gets
 * a Connection record; its text frames are logged, then routed to subscribe, message or
 * unsubscribe handling, and replies leave through sendFrame and sendText, which send nothing to
 * stalled or no longer connected sockets. Subscriptions live inside their Connection, token rules
 * in m_tokens and per-token presence timers in m_presence; a presence change fans out through
 * broadcast() to every subscription holding the same token. One shared timer pings all
 * connections. remove() frees a Connection once its socket reports disconnected, and the
 * destructor frees the rest.
 */
#include "CableHub.h"

#include <QJsonDocument>
#include <QPointer>
#include <QWebSocket>
#include <algorithm>
#include <utility>

namespace {
// Yields an empty object for invalid JSON and for valid non-object JSON such as an array, so
// callers read every key as absent and compare against empty strings.
QJsonObject parseObject(const QString &text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

// Rails reads the ids from the identifier whether they come as numbers or as digit strings.
qint64 idValue(const QJsonValue &v) {
    // Doubles are truncated toward zero; a string that is not wholly digits yields 0 from
    // toLongLong, e.g. "42" gives 42 but "4x" gives 0, as does a missing value.
    if (v.isDouble())
        return qint64(v.toDouble());
    if (v.isString())
        return v.toString().toLongLong();
    return 0;
}

// Rails' JSON encoder escapes these three even inside strings, so clients see \u003c etc.
QString railsJson(const QJsonObject &frame) {
    // Qt's compact output leaves these characters bare. They can only occur inside string
    // literals, so replacing every byte keeps the frame valid JSON with the same meaning.
    QByteArray json = QJsonDocument(frame).toJson(QJsonDocument::Compact);
    json.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
    return QString::fromUtf8(json);
}

const QString kIdentifier = QStringLiteral("identifier");
const QString kType = QStringLiteral("type");
} // namespace

// The timer runs from construction, so every connection accepted later shares its phase rather
// than getting its own schedule.
CableHub::CableHub(QObject *parent)
    : QObject(parent) {
    // One timer for the whole server, as ActionCable's: a connection's first ping comes 0-3 s
    // after its welcome.
    m_pingTimer.setInterval(std::chrono::milliseconds(3000));
    connect(&m_pingTimer, &QTimer::timeout, this, &CableHub::ping);
    m_pingTimer.start();
}

CableHub::~CableHub() {
    // The list is emptied first and each socket is unhooked from this, so no disconnected signal
    // reaches remove() while the Connections are deleted; the sockets themselves are children of
    // this and go with it.
    const QList<Connection *> connections = std::exchange(m_connections, {});
    for (Connection *c : connections) {
        c->socket->disconnect(this);
        delete c;
    }
}

void CableHub::accept(std::unique_ptr<QWebSocket> socket) {
    // Ownership passes to the Qt parent; the Connection keeps only the raw pointer.
    QWebSocket *s = socket.release();
    s->setParent(this);
    auto *c = new Connection;
    // Ids are taken before the admission check, so refused connections still count in
    // acceptedCount() and appear in acceptTimes.
    c->id = m_nextId++;
    c->socket = s;
    m_connections.append(c);
    m_acceptTimes.append(QDateTime::currentDateTimeUtc());
    connect(s, &QWebSocket::disconnected, this, [this, s] { remove(s); });
    // The lambda holds c raw; remove() disconnects the socket from this before deleting c, so it
    // cannot fire on a freed Connection.
    connect(s, &QWebSocket::textMessageReceived, this, [this, c](const QString &text) { onText(c, text); });

    if (m_admission == Admission::CloseOnOpen) {
        // The Connection stays listed, and counted by connectionCount(), until the socket's
        // disconnected signal reaches remove().
        s->close(QWebSocketProtocol::CloseCodeGoingAway);
        return;
    }
    sendFrame(c, QJsonObject{{kType, QStringLiteral("welcome")}});
}

// Linear search by socket; a socket already removed matches nothing, so a second call is harmless.
// deleteLater is used because this can run inside that socket's own signal, and the id is copied
// before the Connection is freed so the signal can still carry it.
void CableHub::remove(QWebSocket *socket) {
    for (qsizetype i = 0; i < m_connections.size(); ++i) {
        Connection *c = m_connections.at(i);
        if (c->socket != socket)
            continue;
        m_connections.removeAt(i);
        const int id = c->id;
        socket->disconnect(this);
        socket->deleteLater();
        delete c;
        Q_EMIT connectionClosed(id);
        return;
    }
}

void CableHub::onText(Connection *c, const QString &text) {
    // A stalled connection stands for one whose packets no longer get through either way.
    if (c->stalled)
        return;
    // Every non-stalled frame is logged before any parsing, so malformed JSON and unknown commands
    // still show up in commands().
    const Command command{c->id, text, QDateTime::currentDateTimeUtc()};
    m_commands.append(command);
    Q_EMIT commandReceived(command);

    const QJsonObject frame = parseObject(text);
    const QString name = frame.value(QLatin1String("command")).toString();
    const QJsonValue identifier = frame.value(kIdentifier);
    // The identifier must be a JSON string; sent as an object, the server ignores the command.
    if (!identifier.isString())
        return;
    if (name == QLatin1String("subscribe")) {
        onSubscribe(c, identifier.toString());
    } else if (name == QLatin1String("message")) {
        const QJsonValue data = frame.value(QLatin1String("data"));
        if (data.isString())
            onPerform(c, identifier.toString(), data.toString());
    } else if (name == QLatin1String("unsubscribe")) {
        // Removes every subscription with that identifier without any reply; presence timers keep
        // running until they expire.
        c->subscriptions.removeIf(
            [&](const Subscription &s) { return s.identifier == identifier.toString(); });
    }
}

void CableHub::onSubscribe(Connection *c, const QString &identifier) {
    // The duplicate check compares the identifier text exactly, so the same parameters with keys
    // in another order count as a new subscription.
    for (const Subscription &s : std::as_const(c->subscriptions))
        if (s.identifier == identifier)
            return; // a repeated subscribe gets no answer
    const QJsonObject params = parseObject(identifier);
    if (params.value(QLatin1String("channel")).toString() != QLatin1String("RoomChannel"))
        return;
    // The subscribe frame has already been logged by onText() before this close.
    if (m_admission == Admission::CloseOnSubscribe) {
        c->socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        return;
    }
    Subscription s;
    s.identifier = identifier;
    s.token = params.value(QLatin1String("pubsub_token")).toString();
    s.accountId = idValue(params.value(QLatin1String("account_id")));
    s.userId = idValue(params.value(QLatin1String("user_id")));
    // Example: a rule for token T with user 5 and accounts {1, 2}; a subscribe for T with user_id
    // 5 and account_id 3 fails because 3 is not listed.
    if (!authorised(s)) {
        // Chatwoot's RoomChannel fails inside `subscribed` and answers nothing.
        if (m_rejectInvalid)
            sendFrame(c,
                      QJsonObject{{kIdentifier, identifier}, {kType, QStringLiteral("reject_subscription")}});
        return;
    }
    c->subscriptions.append(s);
    sendFrame(c, QJsonObject{{kIdentifier, identifier}, {kType, QStringLiteral("confirm_subscription")}});
    // Confirmation is sent and the subscription stored before presence is marked, so the
    // subscriber itself receives the presence broadcast that follows.
    Q_EMIT subscriptionConfirmed(s.token);
    // Subscribing counts as a presence update on the real server.
    markPresent(s);
    broadcastPresence(s);
}

void CableHub::onPerform(Connection *c, const QString &identifier, const QString &data) {
    const Subscription *found = nullptr;
    for (const Subscription &s : std::as_const(c->subscriptions))
        if (s.identifier == identifier)
            found = &s;
    if (!found) // ActionCable: "Unable to find subscription"
        return;
    if (parseObject(data).value(QLatin1String("action")).toString() != QLatin1String("update_presence"))
        return;
    // Copied because markPresent() and broadcastPresence() take it by reference while sending.
    const Subscription s = *found;
    markPresent(s);
    broadcastPresence(s);
}

bool CableHub::authorised(const Subscription &s) const {
    // An empty token is refused even when no rules exist; with no rules any other token passes.
    if (s.token.isEmpty())
        return false;
    if (m_tokens.isEmpty())
        return true;
    const auto it = m_tokens.constFind(s.token);
    if (it == m_tokens.cend())
        return false;
    return (it->userId == 0 || it->userId == s.userId) &&
           (it->accountIds.isEmpty() || it->accountIds.contains(s.accountId));
}

void CableHub::markPresent(const Subscription &s) {
    // Creates the entry on first use; one timer per token lives as a child of this for the hub's
    // lifetime.
    Presence &p = m_presence[s.token];
    p.userId = s.userId;
    p.accountId = s.accountId;
    if (!p.expiry) {
        p.expiry = new QTimer(this);
        p.expiry->setSingleShot(true);
        const QString token = s.token;
        connect(p.expiry, &QTimer::timeout, this, [this, token] { Q_EMIT presenceChanged(token, false); });
    }
    const bool was = p.expiry->isActive();
    // Restarting extends the deadline. Example with 20000 ms: updates at 0 s and 15 s give one
    // presenceChanged(true) at 0 s and presenceChanged(false) at 35 s if nothing else arrives.
    p.expiry->start(m_presenceDuration);
    if (!was)
        Q_EMIT presenceChanged(s.token, true);
}

bool CableHub::isPresent(const QString &pubsubToken) const {
    const auto it = m_presence.constFind(pubsubToken);
    return it != m_presence.cend() && it->expiry && it->expiry->isActive();
}

void CableHub::broadcastPresence(const Subscription &s) {
    // Collects every token currently present on the subscriber's account, keyed by decimal user
    // id, so two tokens of one user collapse to one entry.
    QJsonObject users;
    for (const Presence &p : std::as_const(m_presence))
        if (p.accountId == s.accountId && p.expiry && p.expiry->isActive())
            users.insert(QString::number(p.userId), QStringLiteral("online"));
    const QJsonObject data{{QStringLiteral("account_id"), s.accountId},
                           {QStringLiteral("users"), users},
                           {QStringLiteral("contacts"), QJsonObject()}};
    // The message goes only to subscriptions holding the same token; other tokens on the account
    // are not told.
    broadcast(s.token, QStringLiteral("presence.update"), data);
}

void CableHub::broadcast(const QString &pubsubToken, const QString &event, const QJsonObject &data) {
    for (Connection *c : std::as_const(m_connections)) {
        for (const Subscription &s : std::as_const(c->subscriptions)) {
            if (s.token != pubsubToken)
                continue;
            // A connection with two subscriptions under the same token but different identifier
            // strings gets two frames, each echoing its own identifier.
            QJsonObject payload = data;
            if (!payload.contains(QLatin1String("account_id")))
                payload.insert(QStringLiteral("account_id"), s.accountId);
            const QJsonObject message{{QStringLiteral("event"), event}, {QStringLiteral("data"), payload}};
            sendFrame(c, QJsonObject{{kIdentifier, s.identifier}, {QStringLiteral("message"), message}});
        }
    }
}

void CableHub::sendRaw(const QString &pubsubToken, const QString &text) {
    for (Connection *c : std::as_const(m_connections)) {
        // One frame per matching connection regardless of how many subscriptions match; the text
        // skips the Rails escaping.
        const bool subscribed = std::any_of(c->subscriptions.cbegin(), c->subscriptions.cend(),
                                            [&](const Subscription &s) { return s.token == pubsubToken; });
        if (pubsubToken.isEmpty() || subscribed)
            sendText(c, text);
    }
}

void CableHub::sendFrame(Connection *c, const QJsonObject &frame) {
    sendText(c, railsJson(frame));
}

void CableHub::sendText(Connection *c, const QString &text) {
    // Covers stalled connections and sockets already closing, such as those refused by
    // CloseOnOpen.
    if (c->stalled || c->socket->state() != QAbstractSocket::ConnectedState)
        return;
    c->socket->sendTextMessage(text);
}

void CableHub::ping() {
    const QJsonObject frame{{kType, QStringLiteral("ping")},
                            {QStringLiteral("message"), QDateTime::currentSecsSinceEpoch()}};
    // Encoded once and shared by all connections, including those with no subscription.
    const QString text = railsJson(frame);
    for (Connection *c : std::as_const(m_connections))
        sendText(c, text);
}

void CableHub::setPingInterval(std::chrono::milliseconds interval) {
    // Restarting also resets the countdown, so the next ping comes one full interval after this
    // call.
    m_pingTimer.start(interval);
}

void CableHub::addToken(const QString &pubsubToken, qint64 userId, const QList<qint64> &accountIds) {
    // A second call for the same token replaces its rule.
    m_tokens.insert(pubsubToken, TokenRule{userId, accountIds});
}

void CableHub::setValidTokens(const QStringList &pubsubTokens) {
    // Also discards rules added by addToken(); an empty list brings back the accept-any behaviour.
    m_tokens.clear();
    for (const QString &t : pubsubTokens)
        m_tokens.insert(t, TokenRule{});
}

void CableHub::dropConnections(Drop how) {
    // Snapshot first: abort() can emit disconnected at once, and remove() then changes
    // m_connections while it would be iterated.
    QList<QPointer<QWebSocket>> sockets;
    for (Connection *c : std::as_const(m_connections))
        sockets.append(c->socket);
    for (const QPointer<QWebSocket> &s : sockets) {
        if (!s)
            continue;
        switch (how) {
        case Drop::Abort:
            s->abort();
            // When disconnected already ran, remove() finds nothing and returns.
            remove(s); // in case the abort did not report a disconnection
            break;
        case Drop::DisconnectAndClose: {
            const QJsonObject frame{{kType, QStringLiteral("disconnect")},
                                    {QStringLiteral("reason"), QStringLiteral("server_restart")},
                                    {QStringLiteral("reconnect"), true}};
            // Written straight to the socket, so stalled connections receive this frame too.
            s->sendTextMessage(railsJson(frame));
            s->close(QWebSocketProtocol::CloseCodeNormal);
            break;
        }
        case Drop::Close:
            // As with CloseOnOpen, the connection is removed only when the close completes.
            s->close(QWebSocketProtocol::CloseCodeNormal);
            break;
        }
    }
}

void CableHub::stallConnections() {
    // Only connections present now are flagged; later accepts start unstalled.
    for (Connection *c : std::as_const(m_connections))
        c->stalled = true;
}

QList<CableHub::Command> CableHub::presenceCommands(const QString &pubsubToken) const {
    QList<Command> out;
    // Matches by the pubsub_token inside each logged identifier, not by live subscriptions, so
    // commands sent before a subscription was confirmed, or after its connection closed, still
    // count.
    for (const Command &command : m_commands) {
        const QJsonObject frame = parseObject(command.text);
        if (frame.value(QLatin1String("command")).toString() != QLatin1String("message"))
            continue;
        const QJsonObject data = parseObject(frame.value(QLatin1String("data")).toString());
        const QJsonObject id = parseObject(frame.value(kIdentifier).toString());
        if (data.value(QLatin1String("action")).toString() == QLatin1String("update_presence") &&
            id.value(QLatin1String("pubsub_token")).toString() == pubsubToken)
            out.append(command);
    }
    return out;
}

// Counts subscriptions, not connections: one connection subscribed twice with a token adds 2.
int CableHub::subscriberCount(const QString &pubsubToken) const {
    int n = 0;
    for (const Connection *c : m_connections)
        for (const Subscription &s : c->subscriptions)
            n += s.token == pubsubToken ? 1 : 0;
    return n;
}

// Includes connections whose close has started but whose disconnected signal has not arrived.
int CableHub::connectionCount() const {
    return int(m_connections.size());
}
