#include "ChatwootCable.h"

#include "base/Logging.h"
#include "models/JsonRead.h"
#include "models/OrderedJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <exception>
#include <utility>

namespace {
// The server's frames are events of a few kilobytes; anything this large is broken or hostile,
// and Qt would otherwise collect a message of up to 2 GiB in memory before handing it over.
constexpr quint64 kMaxFrameBytes = 1024 * 1024;

// ActionCable matches the identifier as text, so its member order is part of the protocol; the
// ids go as JSON numbers, as the server's own web client sends them.
QString makeIdentifier(const QString &pubsubToken, qint64 accountId, qint64 userId) {
    const OrderedJson id = OrderedJson::object({
        {QStringLiteral("channel"), QStringLiteral("RoomChannel")},
        {QStringLiteral("pubsub_token"), pubsubToken},
        {QStringLiteral("account_id"), accountId},
        {QStringLiteral("user_id"), userId},
    });
    return QString::fromUtf8(id.toJson());
}

// The event name in text form: servers are not strict about its type.
QString eventName(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble() || v.isBool())
        return v.toVariant().toString();
    return {};
}
} // namespace

ChatwootCable::ChatwootCable(const QString &address, const QString &pubsubToken, qint64 accountId,
                             qint64 userId, QObject *parent)
    : QObject(parent)
    , m_address(address)
    , m_pubsubToken(pubsubToken)
    , m_accountId(accountId)
    , m_userId(userId)
    , m_identifier(makeIdentifier(pubsubToken, accountId, userId)) {
    m_reconnectTimer.setSingleShot(true);
    m_stallTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (!m_closed)
            open();
    });
    QObject::connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcCable) << "no frame for" << m_intervals.stall.count() << "ms; replacing the connection";
        dropSocket(false);
        scheduleReconnect();
    });
    QObject::connect(&m_presenceTimer, &QTimer::timeout, this, &ChatwootCable::sendPresence);
}

ChatwootCable::~ChatwootCable() {
    m_closed = true;
    m_reconnectTimer.stop();
    dropSocket(true);
}

void ChatwootCable::setOnConnectionChanged(std::function<void(bool)> callback) {
    m_onConnectionChanged = std::move(callback);
}

void ChatwootCable::setIntervals(const Intervals &intervals) {
    m_intervals = intervals;
}

void ChatwootCable::connect() {
    m_closed = false;
    m_reconnectTimer.stop();
    if (m_socket) {
        // A second connect() starts over instead of running two sockets side by side.
        dropSocket(true);
        setConnected(false);
    }
    open();
}

void ChatwootCable::dispose() {
    if (m_closed)
        return;
    m_closed = true;
    m_reconnectTimer.stop();
    dropSocket(true);
    qCInfo(lcCable) << "disposed";
    Q_EMIT eventsEnded();
}

void ChatwootCable::open() {
    dropSocket(false);
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    QObject::connect(socket, &QWebSocket::connected, this, [this] {
        if (m_closed)
            return;
        qCInfo(lcCable) << "socket open; subscribing";
        subscribe();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &ChatwootCable::onData);
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            qCWarning(lcCable) << "bad answer: a frame or message above" << kMaxFrameBytes << "bytes";
        else
            qCInfo(lcCable) << "socket closed, code" << socket->closeCode();
        onLost();
    });
    // Listening ends at the first error: onLost() disconnects the socket from this object.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError error) {
                         qCInfo(lcCable) << "socket error" << error << socket->errorString();
                         onLost();
                     });
    // The watchdog also covers an opening handshake that never completes.
    m_stallTimer.start(m_intervals.stall);
    qCInfo(lcCable) << "connecting to"
                    << QUrl(m_address).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    socket->open(QUrl(m_address));
}

void ChatwootCable::subscribe() {
    const OrderedJson command = OrderedJson::object({
        {QStringLiteral("command"), QStringLiteral("subscribe")},
        {QStringLiteral("identifier"), m_identifier},
    });
    send(command.toJson());
}

void ChatwootCable::sendPresence() {
    // The server rejects commands for a subscription it has not confirmed.
    if (!m_connected)
        return;
    const OrderedJson command = OrderedJson::object({
        {QStringLiteral("command"), QStringLiteral("message")},
        {QStringLiteral("identifier"), m_identifier},
        {QStringLiteral("data"), QStringLiteral("{\"action\":\"update_presence\"}")},
    });
    send(command.toJson());
}

void ChatwootCable::send(const QByteArray &json) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // A failed write shows up as an error or close of the socket, which reconnects.
    m_socket->sendTextMessage(QString::fromUtf8(json));
}

void ChatwootCable::onData(const QString &text) {
    // Any frame, pings included, proves the connection alive.
    m_stallTimer.start(m_intervals.stall);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    try {
        handleFrame(doc.object());
    } catch (const std::exception &e) {
        qCWarning(lcCable) << "frame handling failed:" << e.what();
    } catch (...) {
        qCWarning(lcCable) << "frame handling failed";
    }
}

void ChatwootCable::handleFrame(const QJsonObject &frame) {
    const QString type = frame.value(QLatin1String("type")).toString();
    if (type == QLatin1String("welcome") || type == QLatin1String("ping"))
        return;
    if (type == QLatin1String("confirm_subscription")) {
        QPointer<ChatwootCable> self(this);
        setConnected(true);
        if (!self || m_closed || !m_socket)
            return;
        sendPresence();
        m_presenceTimer.start(m_intervals.presence);
        return;
    }
    if (type == QLatin1String("reject_subscription")) {
        // The socket stays open: the server may still deliver other subscriptions' frames, and a
        // new subscription is only tried on the next opening.
        qCWarning(lcCable) << "subscription rejected";
        m_presenceTimer.stop();
        setConnected(false);
        return;
    }
    if (type == QLatin1String("disconnect")) {
        // The server closes right after this frame; reconnecting need not wait for that.
        qCInfo(lcCable) << "server disconnect:" << frame.value(QLatin1String("reason")).toString();
        dropSocket(true);
        scheduleReconnect();
        return;
    }

    const QJsonValue message = frame.value(QLatin1String("message"));
    if (!message.isObject())
        return;
    const QJsonObject body = message.toObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject() && !data.isNull() && !data.isUndefined())
        return;
    CableEvent event{eventName(body.value(QLatin1String("event"))), data.toObject()};
    if (event.event.isEmpty())
        return;
    // The server streams everything of the user's token to every subscription of it, whatever
    // its account: another account's events are not ours.
    if (!isForAccount(event, m_accountId))
        return;
    Q_EMIT eventArrived(event);
}

bool ChatwootCable::isForAccount(const CableEvent &event, qint64 accountId) {
    const QJsonValue account = event.data.value(QLatin1String("account_id"));
    if (!account.isUndefined()) {
        // Only the exact number: text, null, a fraction or a rounded neighbour is another account.
        return account.isDouble() && account.toInteger(~accountId) == accountId;
    }
    // The kinds the server always sends with their account; missing it, they are not trusted.
    static const QStringList stampedPrefixes{
        QStringLiteral("message."),      QStringLiteral("conversation."), QStringLiteral("contact."),
        QStringLiteral("notification."), QStringLiteral("account."),
    };
    static const QStringList stampedNames{QStringLiteral("first.reply.created"),
                                          QStringLiteral("assignee.changed"), QStringLiteral("team.changed")};
    if (stampedNames.contains(event.event))
        return false;
    for (const QString &prefix : stampedPrefixes)
        if (event.event.startsWith(prefix))
            return false;
    return !event.data.contains(QLatin1String("conversation_id")) &&
           !event.data.contains(QLatin1String("conversation"));
}

void ChatwootCable::onLost() {
    dropSocket(false);
    scheduleReconnect();
}

void ChatwootCable::scheduleReconnect() {
    QPointer<ChatwootCable> self(this);
    setConnected(false);
    if (!self || m_closed)
        return;
    // start() restarts a pending timer, so a loss reported twice still gives one attempt.
    m_reconnectTimer.start(m_intervals.reconnect);
}

void ChatwootCable::setConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    qCInfo(lcCable) << (connected ? "subscription confirmed" : "not connected");
    QPointer<ChatwootCable> self(this);
    if (m_onConnectionChanged)
        m_onConnectionChanged(connected);
    if (self)
        Q_EMIT connectedChanged(connected);
}

void ChatwootCable::dropSocket(bool sendClose) {
    m_stallTimer.stop();
    m_presenceTimer.stop();
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // From here on nothing this socket reports reaches the channel.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (sendClose && socket->state() == QAbstractSocket::ConnectedState) {
        // Let the close handshake finish even if the channel itself goes away meanwhile.
        socket->setParent(nullptr);
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(5000, socket, &QObject::deleteLater);
        socket->close();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}
