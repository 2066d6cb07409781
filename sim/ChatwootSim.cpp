/*
 * Serves a scripted Chatwoot look-alike on the loopback interface: each HTTP request is turned
 * into a SimRequest, logged, then checked against one-shot or repeating fault scripts and
 * otherwise handed to the registered routes, newest first. Upgrade requests for /cable are passed
 * to the CableHub instead. SimState is shared with the routes installed in the constructor, and
 * start() copies its users' pubsub tokens and account memberships into the hub, so users present
 * at that moment are the ones the cable recognises. requestAnswered fires when a response has
 * fully gone out or been abandoned, which may come well after requestReceived.
 */
#include "ChatwootSim.h"
#include "SimRoutes.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace {
// Methods outside this list all record as "OTHER", so routes cannot tell them apart.
QString methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

// Anchored so a pattern must match the entire path, e.g. "/api/v1/profile" does not match
// "/api/v1/profile/avatar".
QRegularExpression wholePath(const QString &pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// Only fills the status line's reason text; an unlisted code such as 302 goes out as "HTTP/1.1 302
// Status".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

class ChatwootSim::Server : public QAbstractHttpServer {
public:
    explicit Server(ChatwootSim *sim)
        : QAbstractHttpServer(sim)
        , m_sim(sim) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        return m_sim->handle(request, socket);
    }
    // Answers requests for which handleRequest returns false, which here includes upgrade requests
    // to any path other than /cable.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override {
        send(socket, SimResponse::error(404, QStringLiteral("Resource could not be found")));
    }

private:
    ChatwootSim *m_sim;
};

ChatwootSim::ChatwootSim(QObject *parent)
    : QObject(parent)
    , m_cable(new CableHub(this))
    , m_state(std::make_unique<SimState>()) {
    // Lets REST handlers report agent availability from live cable presence; set before the routes
    // are installed.
    m_state->isPresent = [this](const QString &token) { return m_cable->isPresent(token); };
    m_restRoutes = installSimRoutes(*this, *m_state);
    m_server = new Server(this);
    // Builds the log behind answeredTo() from the same signal that tests can observe.
    connect(this, &ChatwootSim::requestAnswered, this, [this](const SimRequest &r) { m_answered.append(r); });
    connect(m_server, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        // One signal may stand for several queued upgrades, so the queue is drained each time.
        while (m_server->hasPendingWebSocketConnections())
            m_cable->accept(m_server->nextPendingWebSocketConnection());
    });
}

ChatwootSim::~ChatwootSim() = default;

bool ChatwootSim::start(quint16 port) {
    // Bound to loopback only. Port 0 lets the system choose, which is why baseUrl is read back
    // only after listen succeeds.
    m_tcp = new QTcpServer(this);
    if (!m_tcp->listen(QHostAddress::LocalHost, port))
        return false;
    m_server->bind(m_tcp);
    m_state->baseUrl = baseUrl().toString();
    // Like the real server, the cable confirms only the pubsub tokens of known agents, for their
    // own user id and accounts. A simulator without agents accepts any token.
    for (const SimUser &u : m_state->users) {
        if (u.pubsubToken.isEmpty())
            continue;
        QList<qint64> accounts;
        // An agent with no memberships gets an empty list, which leaves the account unchecked in
        // the hub.
        for (const SimMembership &m : m_state->memberships)
            if (m.userId == u.id)
                accounts.append(m.accountId);
        m_cable->addToken(u.pubsubToken, u.id, accounts);
    }
    return true;
}

quint16 ChatwootSim::port() const {
    // Before start() this is 0, and so are the port numbers in baseUrl() and cableUrl().
    return m_tcp ? m_tcp->serverPort() : 0;
}

QUrl ChatwootSim::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl ChatwootSim::cableUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/cable").arg(port()));
}

void ChatwootSim::route(const QString &method, const QString &pathPattern, Handler handler) {
    // Routes are searched newest first, so a later route for the same method and path overrides an
    // earlier one.
    m_routes.append({method, wholePath(pathPattern), std::move(handler)});
}

void ChatwootSim::script(const QString &method, const QString &pathPattern, const SimFault &fault,
                         int times) {
    // times counts down per match and the script is dropped at zero; a value of 0 or below is
    // never decremented, so that script stays until clearScripts().
    m_scripts.append({method, wholePath(pathPattern), fault, times});
}

void ChatwootSim::clearScripts() {
    m_scripts.clear();
}

namespace {
QList<SimRequest> matching(const QList<SimRequest> &requests, const QString &method,
                           const QRegularExpression &re) {
    QList<SimRequest> out;
    for (const SimRequest &r : requests)
        if (r.method == method && re.match(r.path).hasMatch())
            out.append(r);
    return out;
}
} // namespace

// Logged on arrival, including requests a script dropped; answeredTo() fills only once the
// response is out or abandoned.
QList<SimRequest> ChatwootSim::requestsTo(const QString &method, const QString &pathPattern) const {
    return matching(m_requests, method, wholePath(pathPattern));
}

QList<SimRequest> ChatwootSim::answeredTo(const QString &method, const QString &pathPattern) const {
    return matching(m_answered, method, wholePath(pathPattern));
}

SimResponse ChatwootSim::dispatch(const SimRequest &request) const {
    // Returns the first match from the newest route back, passing the match so handlers can read
    // captured path parts.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        const Route &r = m_routes.at(i);
        if (r.method != request.method)
            continue;
        const QRegularExpressionMatch match = r.pattern.match(request.path);
        if (match.hasMatch())
            return r.handler(request, match);
    }
    return SimResponse::error(404, QStringLiteral("Resource could not be found"));
}

bool ChatwootSim::handle(const QHttpServerRequest &request, QTcpSocket *socket) {
    // Accepting an upgrade request hands its socket to the WebSocket side (newWebSocketConnection).
    if (!request.value("upgrade").isEmpty())
        return request.url().path() == QLatin1String("/cable");

    SimRequest r;
    r.method = methodName(request.method());
    // Patterns see the decoded path, e.g. %20 as a space, while rawQuery keeps the encoded form.
    r.path = request.url().path(QUrl::FullyDecoded);
    r.rawQuery = request.url().query(QUrl::FullyEncoded);
    r.query = QUrlQuery(request.url());
    r.headers = request.headers();
    r.body = request.body();
    m_requests.append(r);
    Q_EMIT requestReceived(r);

    for (qsizetype i = m_scripts.size() - 1; i >= 0; --i) {
        Script &s = m_scripts[i];
        if (s.method != r.method || !s.pattern.match(r.path).hasMatch())
            continue;
        // Copied first because removeAt below frees the script that s refers to.
        const SimFault fault = s.fault;
        // Example with times 2: the first match leaves 1 and keeps the script, the second reaches
        // 0 and removes it.
        if (s.remaining > 0 && --s.remaining == 0)
            m_scripts.removeAt(i);
        switch (fault.kind) {
        case SimFault::Kind::Answer:
            send(socket, fault.response);
            Q_EMIT requestAnswered(r);
            return true;
        case SimFault::Kind::Drop:
            // The client gets no response bytes at all, only a reset.
            socket->abort();
            Q_EMIT requestAnswered(r);
            return true;
        case SimFault::Kind::Malformed:
            // A 200 with a truncated JSON body, to exercise the client's parse-error path.
            send(socket, SimResponse::raw("{\"payload\": [ this is not json", 200, "application/json"));
            Q_EMIT requestAnswered(r);
            return true;
        case SimFault::Kind::Delay: {
            // The route runs now, so its state changes happen at arrival; only the bytes are held
            // back.
            const SimResponse answer = dispatch(r);
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(fault.delayMs, this, [this, guard, answer, r] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    send(guard, answer);
                // Emitted even when the client has gone, so waiting tests are not stuck.
                Q_EMIT requestAnswered(r);
            });
            return true;
        }
        case SimFault::Kind::Trickle:
            trickle(socket, dispatch(r), fault.delayMs, r);
            return true;
        }
    }
    send(socket, dispatch(r));
    Q_EMIT requestAnswered(r);
    return true;
}

void ChatwootSim::send(QTcpSocket *socket, const SimResponse &response) {
    // The connection is left open for further HTTP/1.1 requests.
    socket->write(encode(response));
}

void ChatwootSim::trickle(QTcpSocket *socket, const SimResponse &response, int msPerByte,
                          const SimRequest &request) {
    const QByteArray out = encode(response);
    // Everything before the body, that is the status line and headers, is written at once.
    const qsizetype head = out.size() - response.body.size();
    socket->write(out.left(head));
    QPointer<QTcpSocket> guard(socket);
    auto *timer = new QTimer(this);
    // Shared so every run of the copied lambda advances the same count.
    auto sent = std::make_shared<qsizetype>(head);
    connect(timer, &QTimer::timeout, this, [this, guard, timer, out, sent, request] {
        // Stops when the client hangs up, or after the last byte.
        if (guard && guard->state() == QAbstractSocket::ConnectedState && *sent < out.size())
            guard->write(out.mid((*sent)++, 1));
        if (!guard || guard->state() != QAbstractSocket::ConnectedState || *sent >= out.size()) {
            timer->stop();
            timer->deleteLater();
            Q_EMIT requestAnswered(request);
        }
    });
    // Clamped to at least 1 ms; e.g. a 10-byte body at 50 ms per byte takes about 500 ms after the
    // headers.
    timer->start(std::max(1, msPerByte));
}

QByteArray ChatwootSim::encode(const SimResponse &response) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    // When a route sets Content-Length or Transfer-Encoding itself, no length is added, so a wrong
    // one reaches the client as written; otherwise the body size is used, e.g. "Content-Length: 2"
    // for "{}".
    bool framed = false; // a length or transfer coding of the route's own, right or wrong
    for (const auto &[name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
        framed = framed || name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
                 name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
    }
    if (!framed)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}
