// What a broken or hostile server can make the app hold: REST answers and live-channel messages
// above their limits are refused as bad answers, and the app carries on.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "services/ChatwootApi.h"
#include "services/ChatwootCable.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Checks that answers above their limits are refused on both the REST path and the live channel.
// The REST test answers the teams route with a body of a chosen size, sent either with a
// Content-Length header or chunked. It expects either the parsed team or a `BadAnswer` error, and
// its rows place the limit between 15 and 17 MiB. The cable test pushes raw frames through the
// simulator's channel and watches connection changes and delivered events. Each test starts a
// freshly seeded simulator in `init` and drops it in `cleanup`.
constexpr qint64 MiB = 1024 * 1024;

// A teams answer of about `bytes`: one team whose name fills it.
QByteArray teamsOfSize(qint64 bytes) {
    // The head is 17 bytes and the tail 3, so the name takes `bytes` − 20: for 15 MiB that is
    // 15728620 'a's in a 15728640-byte body.
    const QByteArray head = R"([{"id":1,"name":")";
    const QByteArray tail = R"("}])";
    return head + QByteArray(bytes - head.size() - tail.size(), 'a') + tail;
}

// HTTP chunked encoding in 64 KiB pieces, each preceded by its size in hex ("10000" for a full
// piece) and closed by a zero-size chunk; 17 MiB makes 272 chunks.
QByteArray chunked(const QByteArray &body) {
    QByteArray out;
    for (qint64 at = 0; at < body.size(); at += 64 * 1024) {
        const QByteArray piece = body.mid(at, 64 * 1024);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Compact JSON, with the event and its data nested under "message" and the data tagged with the
// admin account.
QString eventFrame(const QString &event, const QString &content) {
    const QJsonObject data{{QStringLiteral("account_id"), SeedData::kAdminAccountId},
                           {QStringLiteral("content"), content}};
    const QJsonObject frame{{QStringLiteral("message"),
                             QJsonObject{{QStringLiteral("event"), event}, {QStringLiteral("data"), data}}}};
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}
} // namespace

class TestAnswerLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;

private Q_SLOTS:
    void init() {
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
    }
    void cleanup() { m_sim.reset(); }

    void restAnswerAboveTheLimitIsABadAnswer_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("declared above the limit, body never sent") << 17 * MiB << true << false;
        QTest::newRow("undeclared, passes the limit") << 17 * MiB << false << false;
        QTest::newRow("declared, below the limit") << 15 * MiB << true << true;
        QTest::newRow("undeclared, below the limit") << 15 * MiB << false << true;
    }
    void restAnswerAboveTheLimitIsABadAnswer() {
        QFETCH(qint64, size);
        QFETCH(bool, declared);
        QFETCH(bool, accepted);
        const QByteArray body = teamsOfSize(size);
        SimResponse response;
        // Declared and too large: only the headers matter here.
        if (declared && !accepted) {
            // Only the headers: a client that waited for the body would end by its time-out.
            response = SimResponse::raw("[", 200, "application/json");
            // The header states the full size while only one byte is sent, so the refusal has to
            // come from the header.
            response.headers.append({QByteArrayLiteral("Content-Length"), QByteArray::number(size)});
        } else if (declared) {
            response = SimResponse::raw(body, 200, "application/json");
        } else {
            // With no length declared, the size shows only as the chunks arrive, so the limit has
            // to be applied while reading.
            response = SimResponse::raw(chunked(body), 200, "application/json");
            response.headers.append({QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked")});
        }
        m_sim->script(QStringLiteral("GET"), QStringLiteral(".*/teams"), SimFault::answer(response));
        // A time-out of 4 s: generous for 17 MiB over loopback, short of what a stalled body costs.
        ChatwootApi api(std::make_shared<QNetworkAccessManager>(), m_sim->baseUrl().toString(),
                        SeedData::agentToken(), SeedData::kAdminAccountId, 0.2);
        try {
            // `await` throws `RequestError` on a failed request, which lands in the catch below.
            const QJsonArray teams = TestSupport::await(api.teams());
            QVERIFY2(accepted, "an answer above the limit was read");
            QCOMPARE(teams.size(), 1);
            // The expected length is the body minus the 20 bytes of an empty-named array, so the
            // whole name arrived.
            QCOMPARE(teams.at(0).toObject().value(QLatin1String("name")).toString().size(),
                     body.size() - qsizetype(strlen(R"([{"id":1,"name":""}])")));
        } catch (const RequestError &e) {
            QVERIFY2(!accepted, qPrintable(e.detail()));
            // Only `BadAnswer` passes; a time-out or any other kind fails the row.
            QCOMPARE(e.kind(), RequestError::Kind::BadAnswer);
        }
    }

    // A message above the channel's limit closes the connection, is never delivered, and the
    // channel comes back; one just below the limit is delivered.
    void oversizeLiveMessageClosesTheChannelAndItReconnects() {
        auto cable = TestSupport::connectedCable(*m_sim);
        QVERIFY(cable);
        cable->setIntervals({std::chrono::milliseconds(200), std::chrono::milliseconds(10000),
                             std::chrono::milliseconds(20000)});
        QList<CableEvent> events;
        connect(cable.get(), &ChatwootCable::eventArrived, this,
                [&](const CableEvent &e) { events.append(e); });
        QSignalSpy changes(cable.get(), &ChatwootCable::connectedChanged);
        // Taken before sending, so the reconnection can be counted as exactly one new connection.
        const int accepted = m_sim->cable().acceptedCount();

        // The content alone is 1 MiB plus 1024 characters.
        m_sim->cable().sendRaw(SeedData::agentPubsubToken(),
                               eventFrame(QStringLiteral("message.created"), QString(MiB + 1024, u'x')));
        QTRY_VERIFY_WITH_TIMEOUT(changes.size() >= 2, 10000); // dropped, then confirmed again
        // The first change is the drop.
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QVERIFY(cable->isConnected());
        QCOMPARE(m_sim->cable().acceptedCount(), accepted + 1);
        // The oversized message.created was never delivered.
        for (const CableEvent &e : std::as_const(events))
            QVERIFY(e.event != QLatin1String("message.created"));

        // 900 KiB, below the limit, sent on the reconnected channel.
        m_sim->cable().sendRaw(SeedData::agentPubsubToken(),
                               eventFrame(QStringLiteral("message.updated"), QString(900 * 1024, u'y')));
        // Returns the content length of the first message.updated event, or −1 until one has
        // arrived.
        const auto updated = [&] {
            for (const CableEvent &e : std::as_const(events))
                if (e.event == QLatin1String("message.updated"))
                    return e.data.value(QLatin1String("content")).toString().size();
            return qsizetype(-1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(updated(), qsizetype(900 * 1024), 10000);
        QVERIFY(cable->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestAnswerLimits)
#include "tst_answerlimits.moc"
