/*
 * Checks the simulator itself over raw HTTP and WebSocket, with no app service in between. init
 * starts a simulator with one extra route that echoes the account number from the path. Each case
 * sends requests through the get helper, then inspects status, body, network error or the requests
 * the simulator recorded. Scripted faults cover an error status, an unparsable body, a dropped
 * connection and a delay past the client's time-out.
 */
#include "ChatwootSim.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

namespace {
// Outcome of one request; status stays 0 when no HTTP response arrived.
struct Reply {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Sends a GET with a transfer time-out and a fixed token header, then waits on finished for up to
// two seconds beyond that time-out; the reply is deleted when the unique_ptr goes out of scope.
Reply get(QNetworkAccessManager &nam, const QUrl &url, int timeoutMs = 5000) {
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs);
    req.setRawHeader("api_access_token", "tok");
    std::unique_ptr<QNetworkReply> reply(nam.get(req));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    // The margin lets the transfer time-out fire first, which scriptedFaults observes as a
    // cancelled operation.
    done.wait(timeoutMs + 2000);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->error()};
}
} // namespace

class TestSimFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;
    QNetworkAccessManager m_nam;

    // Plain string concatenation, so path and query reach the simulator exactly as written,
    // encoding included.
    QUrl url(const QString &pathAndQuery) const { return QUrl(m_sim->baseUrl().toString() + pathAndQuery); }

private Q_SLOTS:
    void init() {
        m_sim = std::make_unique<ChatwootSim>();
        QVERIFY(m_sim->start());
        // The capture group becomes the "account" field, e.g. /api/v1/accounts/3/things answers
        // {"account":3}.
        m_sim->route(
            QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/(\\d+)/things"),
            [](const SimRequest &, const QRegularExpressionMatch &m) {
                return SimResponse::json(QJsonObject{{QStringLiteral("account"), m.captured(1).toInt()}});
            });
    }
    void cleanup() { m_sim.reset(); }

    void routesAnswerAndRequestsAreRecorded() {
        const Reply r =
            get(m_nam, url(QStringLiteral("/api/v1/accounts/3/things?q=a%20b%40c%2B&labels[]=x&labels[]=y")));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray(R"({"account":3})"));
        const auto seen =
            m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/3/things"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].queryValue(QStringLiteral("q")), QStringLiteral("a b@c+"));
        QCOMPARE(seen[0].queryValues(QStringLiteral("labels[]")),
                 (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        // Sent in lowercase and found under the upper-case name, so header lookup ignores case.
        QCOMPARE(seen[0].header("API_ACCESS_TOKEN"), QByteArray("tok"));
    }

    void unknownPathIsTheServersNotFound() {
        const Reply r = get(m_nam, url(QStringLiteral("/api/v1/nothing")));
        QCOMPARE(r.status, 404);
        QCOMPARE(r.body, QByteArray(R"({"error":"Resource could not be found"})"));
    }

    void scriptedFaults() {
        const QString things = QStringLiteral("/api/v1/accounts/\\d+/things");
        m_sim->script(QStringLiteral("GET"), things,
                      SimFault::status(422, R"({"message":"x","attributes":["name"]})"), 1);
        Reply r = get(m_nam, url(QStringLiteral("/api/v1/accounts/1/things")));
        QCOMPARE(r.status, 422);
        QCOMPARE(r.body, QByteArray(R"({"message":"x","attributes":["name"]})"));
        // Used up after one request.
        QCOMPARE(get(m_nam, url(QStringLiteral("/api/v1/accounts/1/things"))).status, 200);

        // The malformed fault still answers 200, but with a body that is not valid JSON.
        m_sim->script(QStringLiteral("GET"), things, SimFault::malformed(), 1);
        r = get(m_nam, url(QStringLiteral("/api/v1/accounts/1/things")));
        QCOMPARE(r.status, 200);
        QVERIFY(QJsonDocument::fromJson(r.body).isNull());

        // Without a count the drop stays active for every matching request, hence clearScripts
        // before the next script.
        m_sim->script(QStringLiteral("GET"), things, SimFault::drop());
        r = get(m_nam, url(QStringLiteral("/api/v1/accounts/1/things")));
        QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(r.status, 0);
        m_sim->clearScripts();

        m_sim->script(QStringLiteral("GET"), things, SimFault::delay(1500), 1);
        // A 300 ms transfer time-out against a 1500 ms delay.
        r = get(m_nam, url(QStringLiteral("/api/v1/accounts/1/things")), 300);
        QCOMPARE(r.error, QNetworkReply::OperationCanceledError); // the client's time-out
    }

    void cableEndpointAcceptsWebSockets() {
        QWebSocket ws;
        QSignalSpy connected(&ws, &QWebSocket::connected);
        ws.open(m_sim->cableUrl());
        QVERIFY(connected.wait(5000));
        // The count is taken on the server side and can lag the client's connected signal, hence
        // the retrying compare here and after close.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->cable().connectionCount(), 1, 5000);
        ws.close();
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->cable().connectionCount(), 0, 5000);
    }
};

QTEST_GUILESS_MAIN(TestSimFrame)
#include "tst_simframe.moc"
