#pragma once
#include "CableHub.h"
#include "SimHttp.h"
#include "SimState.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpServer;

// A Chatwoot server on 127.0.0.1 for tests, benchmarks and the demo: REST routes answered from
// in-memory state, the ActionCable endpoint, scripted faults, and a record of every request.
class ChatwootSim : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<SimResponse(const SimRequest &, const QRegularExpressionMatch &)>;

    explicit ChatwootSim(QObject *parent = nullptr);
    ~ChatwootSim() override;

    // Listens on 127.0.0.1; port 0 takes a free one. False when the port is taken.
    bool start(quint16 port = 0);
    quint16 port() const;
    QUrl baseUrl() const;  // http://127.0.0.1:{port}
    QUrl cableUrl() const; // ws://127.0.0.1:{port}/cable

    // Answers `method` requests whose whole path matches `pathPattern` (a regular expression;
    // captures reach the handler). Later routes win over earlier ones for the same request.
    void route(const QString &method, const QString &pathPattern, Handler handler);

    // Makes the next `times` matching requests (every one when negative) misbehave. Scripts
    // are checked before routes, newest first.
    void script(const QString &method, const QString &pathPattern, const SimFault &fault, int times = -1);
    void clearScripts();

    QList<SimRequest> requests() const { return m_requests; }
    // The received requests with this method whose path matches the pattern.
    QList<SimRequest> requestsTo(const QString &method, const QString &pathPattern) const;
    // The requests whose answer went out (or whose connection was dropped as scripted), in that order.
    QList<SimRequest> answered() const { return m_answered; }
    QList<SimRequest> answeredTo(const QString &method, const QString &pathPattern) const;
    void clearRequests() {
        m_requests.clear();
        m_answered.clear();
    }

    CableHub &cable() { return *m_cable; }
    // The server's data: empty until seeded (see SeedData.h); routes read and change it.
    SimState &state() { return *m_state; }

Q_SIGNALS:
    void requestReceived(const SimRequest &request);
    // The answer to a request went out (or its connection was dropped as scripted); with
    // requestReceived it tells how many requests the server is holding at a time.
    void requestAnswered(const SimRequest &request);

private:
    class Server;
    struct Route {
        QString method;
        QRegularExpression pattern;
        Handler handler;
    };
    struct Script {
        QString method;
        QRegularExpression pattern;
        SimFault fault;
        int remaining;
    };

    bool handle(const QHttpServerRequest &request, QTcpSocket *socket);
    SimResponse dispatch(const SimRequest &request) const;
    static void send(QTcpSocket *socket, const SimResponse &response);
    static QByteArray encode(const SimResponse &response);
    void trickle(QTcpSocket *socket, const SimResponse &response, int msPerByte, const SimRequest &request);

    Server *m_server = nullptr;
    QTcpServer *m_tcp = nullptr;
    CableHub *m_cable = nullptr;
    std::unique_ptr<SimState> m_state;
    std::shared_ptr<void> m_restRoutes;
    QList<Route> m_routes;
    QList<Script> m_scripts;
    QList<SimRequest> m_requests;
    QList<SimRequest> m_answered;
};
