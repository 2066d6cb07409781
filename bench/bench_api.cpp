// REST client cost: one request through ChatwootApi against the same request made with a bare
// QNetworkAccessManager (same simulator answer, loopback), and parsing a 25-conversation page.
// Prints medians.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "services/ChatwootApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTextStream>
#include <algorithm>

// Each of the 60 rounds makes the bare request first and then the client's request. Rounds 0 to 9
// are warm-up and are not counted, so each list ends with 50 samples.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    ChatwootSim sim;
    SeedData::seed(sim.state());
    sim.start();
    const QString base = sim.baseUrl().toString();
    const QString url =
        base + QStringLiteral("/api/v1/accounts/1/conversations?assignee_type=all&status=open&page=1");
    ChatwootApi api(base, SeedData::agentToken(), 1);
    QNetworkAccessManager nam;

    QList<double> bare, client;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        QNetworkRequest req{QUrl(url)};
        req.setRawHeader("api_access_token", SeedData::agentToken().toUtf8());
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The reply is owned here and deleted at the end of the round. A wait of at most 10 s
        // blocks until it finishes, and the elapsed time is recorded either way.
        std::unique_ptr<QNetworkReply> reply(nam.get(req));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        done.wait(10000);
        const QByteArray body = reply->readAll();
        if (i >= 10)
            bare.append(t.nsecsElapsed() / 1e6);

        // Restarting here means the client's time starts after the bare body has been read, so
        // neither figure includes the other.
        t.restart();
        const ConversationsPage page =
            TestSupport::await(api.conversations(QStringLiteral("all"), QStringLiteral("open")));
        if (i >= 10)
            client.append(t.nsecsElapsed() / 1e6);
        // The results are kept only so the request and parse are not left unused. Neither value is
        // inspected.
        Q_UNUSED(page);
        Q_UNUSED(body);
    }
    out << "bare QNetworkAccessManager request + read: median " << TestSupport::median(bare) << " ms\n";
    out << "ChatwootApi::conversations (request + parse): median " << TestSupport::median(client) << " ms\n";
    // This is the ratio of the two medians. For example, 3.0 ms against 2.0 ms prints 1.5x.
    out << "ratio: " << TestSupport::median(client) / TestSupport::median(bare) << "x (goal <= 1.5x)\n";

    // Parsing alone: a full 25-conversation page as the simulator renders it.
    const QByteArray pageBody = [&] {
        QNetworkRequest req{QUrl(url)};
        req.setRawHeader("api_access_token", SeedData::agentToken().toUtf8());
        std::unique_ptr<QNetworkReply> reply(nam.get(req));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        done.wait(10000);
        return reply->readAll();
    }();
    QList<double> parse;
    int size = 0;
    // All 200 parses reuse the same bytes with no warm-up. Each timing covers the JSON decode plus
    // ConversationsPage::fromJson.
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        const ConversationsPage page =
            ConversationsPage::fromJson(QJsonDocument::fromJson(pageBody).object());
        parse.append(t.nsecsElapsed() / 1e6);
        // The count from the last parse is the one printed. Every parse reads the same body, so
        // any parse would give the same count.
        size = int(page.payload.size());
    }
    out << "parse of a " << size << "-conversation page (" << pageBody.size() << " bytes): median "
        << TestSupport::median(parse) << " ms (goal <= 1 ms)\n";
    return 0;
}
