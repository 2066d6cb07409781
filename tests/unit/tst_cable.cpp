/*
 * Drives the live-event socket client against the simulator's cable hub. init starts a simulator
 * whose hub pings every 100 ms, and makeCable builds a client with short timers whose connection
 * changes, events and end signals are recorded in member lists. flush sends a marker event and
 * waits for it, so checks that something did not arrive run only after every earlier frame has
 * been handled. The tests cover the subscribe, confirm and reject handshake, replacement after
 * each kind of lost connection, dispose, the parsing of frames, the per-account filter and
 * presence, and, through a bare socket, the simulator's own side of the protocol.
 */
#include "ChatwootSim.h"
#include "services/ChatwootCable.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The token subscriptions use. The hub's subscriber counts, presence records and broadcasts are
// looked up by it.
const QString kToken = QStringLiteral("tok-good");
const QString kPresenceUpdate = QStringLiteral("presence.update");

// Short timers so reconnects and presence ticks take well under a second each; the simulator
// pings every 100 ms, and the stall watchdog waits thirty pings, so that only a test that stalls
// a socket sets it off, not a loaded machine's late tick.
constexpr auto kReconnect = 200ms;
constexpr auto kStall = 3000ms;
constexpr auto kPresence = 300ms;
// Milliseconds for the waits. lostConnectionIsReplaced adds kStall to it for the stall case.
constexpr int kWait = 5000;

// Text that is not a JSON object gives an empty object, so a malformed frame reads as having no
// type.
QJsonObject parse(const QString &text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Compact form, so a frame built here matches the text the client would send.
QString frameText(const QJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Milliseconds between two recorded instants.
qint64 between(const QDateTime &a, const QDateTime &b) {
    return a.msecsTo(b);
}

// A plain WebSocket client for checking the simulator's side of the protocol frame by frame.
struct RawClient {
    QWebSocket ws;
    QStringList frames; // everything but pings

    explicit RawClient(const QUrl &url) {
        // The socket is the context, so the handler lives exactly as long as the socket. Each ping
        // overwrites lastPing, so only the latest is kept.
        QObject::connect(&ws, &QWebSocket::textMessageReceived, &ws, [this](const QString &t) {
            if (parse(t).value(QLatin1String("type")).toString() != QLatin1String("ping"))
                frames.append(t);
            else
                lastPing = t;
        });
        // The opening is asynchronous. The welcome frame arrives only once the event loop runs.
        ws.open(url);
    }
    QString lastPing;
};
} // namespace

// Each test gets a new simulator from init and at most one client at a time. A second makeCable
// destroys the previous client, which drops its connections to this object.
class TestCable : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<ChatwootCable> m_cable;
    QList<bool> m_changes;
    QList<CableEvent> m_events;
    // Counts eventsEnded. A dispose must bring it to one, and a second dispose must leave it
    // there.
    int m_ended = 0;

    CableHub &hub() { return m_sim->cable(); }

    // The client starts with account 1 and user 7 unless a test passes others. Intervals and
    // handlers are set before any connect, and the reference is returned so a test can call
    // connect on the same line.
    ChatwootCable &makeCable(const QString &token = kToken, qint64 accountId = 1, qint64 userId = 7,
                             std::chrono::milliseconds presence = kPresence) {
        m_cable = std::make_unique<ChatwootCable>(m_sim->cableUrl().toString(), token, accountId, userId);
        m_cable->setIntervals({kReconnect, kStall, presence});
        m_cable->setOnConnectionChanged([this](bool c) { m_changes.append(c); });
        connect(m_cable.get(), &ChatwootCable::eventArrived, this,
                [this](const CableEvent &e) { m_events.append(e); });
        connect(m_cable.get(), &ChatwootCable::eventsEnded, this, [this] { ++m_ended; });
        return *m_cable;
    }

    // The events other than the server's own presence broadcasts.
    QStringList names() const {
        QStringList out;
        for (const CableEvent &e : m_events)
            if (e.event != kPresenceUpdate)
                out.append(e.event);
        return out;
    }

    // Filters the hub's recorded commands by their "command" member, such as "subscribe" or
    // "message".
    QList<CableHub::Command> commandsNamed(const QString &name) const {
        QList<CableHub::Command> out;
        for (const CableHub::Command &c : m_sim->cable().commands())
            if (parse(c.text).value(QLatin1String("command")).toString() == name)
                out.append(c);
        return out;
    }

    // Sends a marker event and waits for it, so every frame sent before it has been handled.
    bool flush() {
        const QString marker = QStringLiteral("marker.%1").arg(m_events.size());
        // The marker frame has a message with only an event and no data, a form the client
        // delivers as an event.
        hub().sendRaw(QString(), frameText({{QStringLiteral("message"),
                                             QJsonObject{{QStringLiteral("event"), marker}}}}));
        return QTest::qWaitFor(
            [&] {
                return std::any_of(m_events.cbegin(), m_events.cend(),
                                   [&](const CableEvent &e) { return e.event == marker; });
            },
            kWait);
    }

private Q_SLOTS:
    // Pings every 100 ms keep a healthy socket well inside the 3000 ms stall limit, which is
    // thirty pings.
    void init() {
        m_sim = std::make_unique<ChatwootSim>();
        QVERIFY(m_sim->start());
        hub().setPingInterval(100ms);
        m_changes.clear();
        m_events.clear();
        m_ended = 0;
    }
    // The client goes before the simulator, so its socket is closed while the hub still exists.
    void cleanup() {
        m_cable.reset();
        m_sim.reset();
    }

    // The defaults are 3000 ms to reconnect, 10000 ms before a stall counts and 20000 ms between
    // presence updates. Building the client opens no socket: after 200 ms the hub has accepted
    // nothing.
    void defaultTimersAndNoConnectionOnConstruction() {
        ChatwootCable cable(m_sim->cableUrl().toString(), kToken, 1, 7);
        QCOMPARE(cable.intervals().reconnect.count(), 3000);
        QCOMPARE(cable.intervals().stall.count(), 10000);
        QCOMPARE(cable.intervals().presence.count(), 20000);
        QTest::qWait(200);
        QCOMPARE(hub().acceptedCount(), 0);
        QVERIFY(!cable.isConnected());
    }

    void subscribesWithTheExactIdentifierAndConfirms() {
        // An id beyond 32 bits shows the ids travel as exact JSON integers.
        makeCable(kToken, 12, 4294967297).connect();
        // The single true reports the confirmation. The subscribe text below must match character
        // for character.
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
        const auto subscribes = commandsNamed(QStringLiteral("subscribe"));
        QCOMPARE(subscribes.size(), 1);
        // The identifier is a JSON string nested inside the command. Account 12 and user
        // 4294967297, which is 2^32+1, appear in it as plain integers.
        QCOMPARE(
            subscribes[0].text,
            QStringLiteral(
                "{\"command\":\"subscribe\",\"identifier\":\"{\\\"channel\\\":\\\"RoomChannel\\\",\\\"pubsub_"
                "token\\\":\\\"tok-good\\\",\\\"account_id\\\":12,\\\"user_id\\\":4294967297}\"}"));
        QVERIFY(m_cable->isConnected());
        // The hub holds exactly one subscription for the token, the one just confirmed.
        QCOMPARE(hub().subscriberCount(kToken), 1);
    }

    void repeatedConfirmationIsReportedOnce() {
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
        // A second confirmation is built with the client's own identifier, so the client sees it
        // as meant for its subscription.
        const QJsonObject confirm{{QStringLiteral("identifier"), m_cable->identifier()},
                                  {QStringLiteral("type"), QStringLiteral("confirm_subscription")}};
        hub().sendRaw(kToken, frameText(confirm));
        // After the flush the repeated confirmation has surely been handled, and it added no
        // second true.
        QVERIFY(flush());
        QCOMPARE(m_changes, QList<bool>{true});
    }

    void rejectionKeepsTheSocketAndSendsNothingMore_data() {
        QTest::addColumn<bool>("confirmedFirst");
        QTest::newRow("instead of a confirmation") << false;
        QTest::newRow("after a confirmation") << true;
    }
    // A reject arrives either in place of the confirmation, with the token not among the valid
    // ones and reject mode on, or after a confirmation. Either way the socket stays open, no
    // reconnect happens and no further command is sent.
    void rejectionKeepsTheSocketAndSendsNothingMore() {
        QFETCH(bool, confirmedFirst);
        const QJsonObject reject{{QStringLiteral("identifier"), QString()},
                                 {QStringLiteral("type"), QStringLiteral("reject_subscription")}};
        if (confirmedFirst) {
            makeCable().connect();
            QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
            hub().sendRaw(kToken, frameText(reject));
        } else {
            hub().setValidTokens({QStringLiteral("someone-else")});
            hub().setRejectInvalid(true);
            makeCable().connect();
        }
        // Waits for the subscribe to reach the hub, then flushes so the reject has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(hub().commands().size() >= 1, kWait);
        QVERIFY(flush());
        QTest::qWait(100); // a presence update written just before the reject may still be on its way
        // Baseline for the quiet period: from here the command count must not grow.
        const qsizetype sent = hub().commands().size();

        // Longer than a reconnect and several presence intervals.
        QTest::qWait(int((kReconnect + 3 * kPresence).count()));
        QCOMPARE(hub().commands().size(), sent);
        // One accept and one live connection mean the client neither reconnected nor closed the
        // socket.
        QCOMPARE(hub().acceptedCount(), 1);
        QCOMPARE(hub().connectionCount(), 1);
        // Only a confirmed subscription reports true, and only then does the reject report false.
        QCOMPARE(m_changes, confirmedFirst ? (QList<bool>{true, false}) : QList<bool>{});
        QVERIFY(!m_cable->isConnected());
    }

    void serverClosingRightAfterOpeningIsRetriedAtTheDelay_data() {
        QTest::addColumn<CableHub::Admission>("admission");
        QTest::newRow("close on open") << CableHub::Admission::CloseOnOpen;
        QTest::newRow("close on subscribe") << CableHub::Admission::CloseOnSubscribe;
    }
    // Each attempt is closed either at once or once it subscribes, and the client keeps retrying.
    // After four accepts the client is disposed, so no further attempt comes during the checks.
    void serverClosingRightAfterOpeningIsRetriedAtTheDelay() {
        QFETCH(CableHub::Admission, admission);
        hub().setAdmission(admission);
        makeCable().connect();
        QTRY_VERIFY_WITH_TIMEOUT(hub().acceptedCount() >= 4, kWait);
        m_cable->dispose();

        // Error and close of one socket must not start two attempts: no attempt comes early.
        const QList<QDateTime> at = hub().acceptTimes();
        // Each gap between accepts must be at least 80 percent of kReconnect, 160 ms with 200 ms,
        // which leaves room for timer jitter but not for a second attempt started at once.
        for (qsizetype i = 1; i < at.size(); ++i)
            QVERIFY2(between(at[i - 1], at[i]) >= kReconnect.count() * 8 / 10,
                     qPrintable(QStringLiteral("attempt %1 came %2 ms after the previous")
                                    .arg(i)
                                    .arg(between(at[i - 1], at[i]))));
        // No attempt was ever confirmed, so no connection change was reported.
        QVERIFY(m_changes.isEmpty());

        // Each attempt sent one subscribe on its own connection, numbered from 1, and every
        // subscribe is the same text.
        if (admission == CableHub::Admission::CloseOnSubscribe) {
            const auto subscribes = commandsNamed(QStringLiteral("subscribe"));
            QCOMPARE(subscribes.size(), at.size());
            for (qsizetype i = 0; i < subscribes.size(); ++i) {
                QCOMPARE(subscribes[i].connection, int(i + 1));
                QCOMPARE(subscribes[i].text, subscribes[0].text);
            }
        }
    }

    // loss picks the way the hub loses the connection, in the order handled by the switch below.
    void lostConnectionIsReplaced_data() {
        QTest::addColumn<int>("loss");
        QTest::newRow("dropped without close frame") << 0;
        QTest::newRow("closed by the server") << 1;
        QTest::newRow("disconnect frame, then close") << 2;
        QTest::newRow("disconnect frame, socket left open") << 3;
        QTest::newRow("stalled: socket open, nothing arrives") << 4;
    }
    void lostConnectionIsReplaced() {
        QFETCH(int, loss);
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);

        QElapsedTimer sinceLoss;
        sinceLoss.start();
        switch (loss) {
        case 0:
            hub().dropConnections(CableHub::Drop::Abort);
            break;
        case 1:
            hub().dropConnections(CableHub::Drop::Close);
            break;
        case 2:
            hub().dropConnections(CableHub::Drop::DisconnectAndClose);
            break;
        case 3:
            // A disconnect frame alone, with the socket left open. The client itself must give the
            // connection up.
            hub().sendRaw(kToken, QStringLiteral(
                                      R"({"type":"disconnect","reason":"server_restart","reconnect":true})"));
            break;
        case 4:
            // The socket stays open but nothing arrives, not even pings, so only the stall timer
            // can notice.
            hub().stallConnections();
            break;
        }
        // The wait is extended by kStall because the stall case needs that long before false is
        // reported.
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, (QList<bool>{true, false}), kWait + int(kStall.count()));
        const qint64 detectedAfter = sinceLoss.elapsed();
        if (loss == 4)
            QVERIFY2(detectedAfter >= kStall.count() * 8 / 10, qPrintable(QString::number(detectedAfter)));

        QTRY_COMPARE_WITH_TIMEOUT(m_changes, (QList<bool>{true, false, true}), kWait);
        // Exactly one reconnect, and it subscribed again.
        QCOMPARE(hub().acceptedCount(), 2);
        QCOMPARE(commandsNamed(QStringLiteral("subscribe")).size(), 2);
        // The client let go of the old socket itself where the server kept it open.
        QTRY_COMPARE_WITH_TIMEOUT(hub().connectionCount(), 1, kWait);

        // An event after the reconnect must arrive over the new connection.
        hub().broadcast(kToken, QStringLiteral("conversation.created"), {{QStringLiteral("id"), 43}});
        QTRY_COMPARE_WITH_TIMEOUT(names(), QStringList{QStringLiteral("conversation.created")}, kWait);
    }

    void disposeEndsEverything_data() {
        QTest::addColumn<bool>("reconnectPending");
        QTest::newRow("while a reconnect is pending") << true;
        QTest::newRow("while live") << false;
    }
    // dispose reports the end at once, closes the socket, delivers nothing more and does not
    // reconnect, both on a live connection and while a reconnect is waiting.
    void disposeEndsEverything() {
        QFETCH(bool, reconnectPending);
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
        if (reconnectPending) {
            hub().dropConnections(CableHub::Drop::Abort);
            // An aborted socket reports false and leaves a reconnect pending at the time dispose
            // is called.
            QTRY_COMPARE_WITH_TIMEOUT(m_changes, (QList<bool>{true, false}), kWait);
        }
        const QList<bool> changesBefore = m_changes;
        const qsizetype eventsBefore = m_events.size();

        m_cable->dispose();
        // eventsEnded fired during the dispose call itself, not later.
        QCOMPARE(m_ended, 1);
        QTRY_COMPARE_WITH_TIMEOUT(hub().connectionCount(), 0, kWait);
        hub().broadcast(kToken, QStringLiteral("message.created"), {{QStringLiteral("id"), 1}});
        // Three reconnect delays give any pending reconnect the chance to fire. The single accept
        // shows none did.
        QTest::qWait(int((3 * kReconnect).count()));
        QCOMPARE(hub().acceptedCount(), 1);
        QCOMPARE(m_changes, changesBefore);
        QCOMPARE(m_events.size(), eventsBefore);
        // A second dispose does nothing; eventsEnded is not sent again.
        m_cable->dispose();
        QCOMPARE(m_ended, 1);
    }

    // Only a message that is an object with a non-empty event becomes an event. Its data must be
    // an object, missing or null, and the last two both give an empty object. Frame types other
    // than ping and welcome still pass on their message.
    void framesBecomeEventsOrAreDropped_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("event"); // empty: no event
        QTest::addColumn<QJsonObject>("data");
        const QJsonObject none;
        QTest::newRow("not JSON") << QStringLiteral(R"({"message":{"event":"x")") << QString() << none;
        QTest::newRow("JSON array") << QStringLiteral(R"([{"message":{"event":"x","data":{}}}])") << QString()
                                    << none;
        QTest::newRow("message is a string")
            << QStringLiteral("{\"message\":\"{\\\"event\\\":\\\"x\\\",\\\"data\\\":{}}\"}") << QString()
            << none;
        QTest::newRow("empty event") << QStringLiteral(R"({"message":{"event":"","data":{"id":1}}})")
                                     << QString() << none;
        QTest::newRow("no event") << QStringLiteral(R"({"message":{"data":{"id":1}}})") << QString() << none;
        QTest::newRow("data is an array")
            << QStringLiteral(R"({"message":{"event":"x","data":[1]}})") << QString() << none;
        QTest::newRow("data is a string")
            << QStringLiteral(R"({"message":{"event":"x","data":"{}"}})") << QString() << none;
        QTest::newRow("ping") << QStringLiteral(R"({"type":"ping","message":1735726203})") << QString()
                              << none;
        QTest::newRow("welcome") << QStringLiteral(R"({"type":"welcome"})") << QString() << none;
        QTest::newRow("no data") << QStringLiteral(R"({"message":{"event":"x"}})") << QStringLiteral("x")
                                 << none;
        QTest::newRow("null data") << QStringLiteral(R"({"message":{"event":"x","data":null}})")
                                   << QStringLiteral("x") << none;
        QTest::newRow("unknown type with a message")
            << QStringLiteral(
                   R"({"type":"other","message":{"event":"conversation.read","data":{"id":42,"account_id":1}}})")
            << QStringLiteral("conversation.read")
            << QJsonObject{{QStringLiteral("id"), 42}, {QStringLiteral("account_id"), 1}};
    }
    // The flush before clearing drops the presence update and anything else that came before the
    // frame under test.
    void framesBecomeEventsOrAreDropped() {
        QFETCH(QString, frame);
        QFETCH(QString, event);
        QFETCH(QJsonObject, data);
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
        QVERIFY(flush());
        m_events.clear();

        hub().sendRaw(kToken, frame);
        QVERIFY(flush());
        // Presence updates and markers may come among the results, so they are removed before
        // counting.
        m_events.removeIf([](const CableEvent &e) {
            return e.event == kPresenceUpdate || e.event.startsWith(QLatin1String("marker."));
        });
        if (event.isEmpty()) {
            QCOMPARE(m_events.size(), 0);
        } else {
            QCOMPARE(m_events.size(), 1);
            QCOMPARE(m_events[0].event, event);
            QCOMPARE(m_events[0].data, data);
        }
        // A bad frame does not cost the connection.
        QCOMPARE(m_changes, QList<bool>{true});
        QCOMPARE(hub().acceptedCount(), 1);
    }

    // The channel is account 1's; the server may stream another account's events on the same token.
    void eventsCountOnlyForTheirAccount_data() {
        QTest::addColumn<QString>("event");   // "name|member": the payload is only that member
        QTest::addColumn<QString>("account"); // JSON text of "account_id"; empty: no member
        QTest::addColumn<bool>("delivered");
        // Thirteen conversational kinds times eight forms of account_id give 104 rows. Only the
        // integer 1 is delivered; a missing member, the text "1", 2, null, 1.5, 0 and true are all
        // dropped.
        const QStringList conversational{
            QStringLiteral("message.created"),           QStringLiteral("message.updated"),
            QStringLiteral("first.reply.created"),       QStringLiteral("conversation.created"),
            QStringLiteral("conversation.updated"),      QStringLiteral("conversation.status_changed"),
            QStringLiteral("conversation.read"),         QStringLiteral("conversation.typing_on"),
            QStringLiteral("assignee.changed"),          QStringLiteral("team.changed"),
            QStringLiteral("contact.updated"),           QStringLiteral("notification.created"),
            QStringLiteral("account.cache_invalidated"),
        };
        // An empty string means no account_id member at all and is named "missing" in the row
        // name.
        const QList<std::pair<const char *, bool>> accounts{
            {"", false},    {"\"1\"", false}, {"2", false},    {"null", false},
            {"1.5", false}, {"0", false},     {"true", false}, {"1", true},
        };
        for (const QString &event : conversational)
            for (const auto &[account, delivered] : accounts)
                QTest::addRow("%s account %s", qPrintable(event), *account ? account : "missing")
                    << event << QString::fromLatin1(account) << delivered;
        // Presence carries no conversation: kept without an account, never for another one.
        QTest::newRow("presence missing") << kPresenceUpdate << QString() << true;
        QTest::newRow("presence ours") << kPresenceUpdate << QStringLiteral("1") << true;
        QTest::newRow("presence other") << kPresenceUpdate << QStringLiteral("2") << false;
        QTest::newRow("presence text") << kPresenceUpdate << QStringLiteral("\"1\"") << false;
        // A kind the client does not know is kept without an account when it names only an id. It
        // is dropped when it names a conversation_id.
        QTest::newRow("unknown kind missing") << QStringLiteral("custom.thing|id") << QString() << true;
        QTest::newRow("unknown kind naming a conversation")
            << QStringLiteral("custom.thing|conversation_id") << QString() << false;
    }
    // Builds the data members from the row. Presence gets a users map. "name|member" gets only
    // that member, set to 42. Any other kind gets id and conversation_id 42. account_id is added
    // last when given, so conversation.read with "2" sends
    // {"id":42,"conversation_id":42,"account_id":2}.
    void eventsCountOnlyForTheirAccount() {
        QFETCH(QString, event);
        QFETCH(QString, account);
        QFETCH(bool, delivered);
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
        QVERIFY(flush());
        m_events.clear();

        QString members = QStringLiteral(R"("users":{"7":"online"})");
        const QStringList parts = event.split(QLatin1Char('|'));
        if (parts.size() > 1)
            members = QStringLiteral(R"("%1":42)").arg(parts[1]);
        else if (event != kPresenceUpdate)
            members = QStringLiteral(R"("id":42,"conversation_id":42)");
        if (!account.isEmpty())
            members += QStringLiteral(R"(,"account_id":%1)").arg(account);
        const QString name = parts[0];
        hub().sendRaw(kToken, QStringLiteral(R"({"message":{"event":"%1","data":{%2}}})").arg(name, members));
        QVERIFY(flush());
        // The hub's own presence broadcasts carry a contacts member, so leaving those out counts
        // only the frame this row sent.
        const qsizetype got = std::count_if(m_events.cbegin(), m_events.cend(), [&](const CableEvent &e) {
            return e.event == name &&
                   !e.data.contains(QLatin1String("contacts")); // not the server's own presence
        });
        QCOMPARE(got, delivered ? 1 : 0);
    }

    void everyListenerGetsEveryEventInArrivalOrder() {
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(m_changes, QList<bool>{true}, kWait);
        QVERIFY(flush());
        m_events.clear();
        QList<CableEvent> first, second;
        // a and b are declared after the two lists, so they are destroyed first. Their connections
        // end before the lists that the handlers write to.
        QObject a, b;
        connect(m_cable.get(), &ChatwootCable::eventArrived, &a,
                [&](const CableEvent &e) { first.append(e); });
        connect(m_cable.get(), &ChatwootCable::eventArrived, &b,
                [&](const CableEvent &e) { second.append(e); });

        // Markup, quotes, accented letters and an emoji check that content reaches the client
        // unchanged.
        const QString content = QStringLiteral("<b>hi</b> & \"bye\" é✓😀");
        hub().broadcast(kToken, QStringLiteral("message.created"),
                        {{QStringLiteral("id"), 5009},
                         {QStringLiteral("content"), content},
                         {QStringLiteral("conversation_id"), 42},
                         {QStringLiteral("message_type"), 0}});
        hub().broadcast(kToken, QStringLiteral("conversation.status_changed"),
                        {{QStringLiteral("id"), 42}, {QStringLiteral("status"), QStringLiteral("resolved")}});
        hub().broadcast(kToken, QStringLiteral("assignee.changed"), {{QStringLiteral("id"), 42}});
        // Sent to another token, so it must not show up among the expected events.
        hub().broadcast(QStringLiteral("another-agent"), QStringLiteral("conversation.created"), {});

        const QStringList expected{QStringLiteral("message.created"),
                                   QStringLiteral("conversation.status_changed"),
                                   QStringLiteral("assignee.changed")};
        QTRY_COMPARE_WITH_TIMEOUT(names(), expected, kWait);
        // The flush lets any late or doubled event arrive before the sizes are compared.
        QVERIFY(flush());
        QCOMPARE(first.size(), m_events.size());
        QCOMPARE(second.size(), m_events.size());
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            QCOMPARE(first[i].event, m_events[i].event);
            QCOMPARE(second[i].event, m_events[i].event);
            QCOMPARE(second[i].data, first[i].data);
        }
        const auto created = std::find_if(first.cbegin(), first.cend(), [](const CableEvent &e) {
            return e.event == QLatin1String("message.created");
        });
        QCOMPARE(created->data.value(QLatin1String("content")).toString(), content);
        // account_id was never passed to broadcast. It is 1 because the hub adds the
        // subscription's account to the data.
        QCOMPARE(created->data.value(QLatin1String("account_id")).toInt(), 1);
    }

    // The update is sent once the subscription is confirmed, with the exact command text below,
    // and the hub marks the token present once.
    void presenceIsSentRightAfterConfirmation() {
        QSignalSpy presence(&hub(), &CableHub::presenceChanged);
        // A long interval: the update seen here can only be the one sent on confirmation.
        makeCable(kToken, 1, 7, 60s).connect();
        QTRY_COMPARE_WITH_TIMEOUT(hub().presenceCommands(kToken).size(), 1, kWait);
        QCOMPARE(
            hub().presenceCommands(kToken)[0].text,
            QStringLiteral("{\"command\":\"message\",\"identifier\":\"{\\\"channel\\\":\\\"RoomChannel\\\","
                           "\\\"pubsub_token\\\":\\\"tok-good\\\",\\\"account_id\\\":1,\\\"user_id\\\":7}\","
                           "\"data\":\"{\\\"action\\\":\\\"update_presence\\\"}\"}"));
        QCOMPARE(m_changes, QList<bool>{true});
        QVERIFY(hub().isPresent(kToken));
        QCOMPARE(presence.size(), 1);
    }

    void presenceRepeatsWhileSubscribedAndLapsesAfter() {
        // Presence lasts two intervals, 600 ms, so updates every 300 ms keep the token present,
        // and it lapses only once they stop.
        hub().setPresenceDuration(2 * kPresence);
        QSignalSpy presence(&hub(), &CableHub::presenceChanged);
        makeCable().connect();
        QTRY_VERIFY_WITH_TIMEOUT(hub().presenceCommands(kToken).size() >= 4, kWait);
        // Counted from the first update: a late tick of the repeating timer shortens the gap after it,
        // never the time the updates take in all.
        const auto sent = hub().presenceCommands(kToken);
        // Update i must come at least i intervals minus a fifth after the first; update 3, for
        // example, no sooner than 840 ms.
        for (qsizetype i = 1; i < sent.size(); ++i)
            QVERIFY2(between(sent[0].at, sent[i].at) >= i * kPresence.count() - kPresence.count() / 5,
                     qPrintable(QStringLiteral("update %1 came %2 ms after the first")
                                    .arg(i)
                                    .arg(between(sent[0].at, sent[i].at))));
        QVERIFY(hub().isPresent(kToken));
        QCOMPARE(presence.size(), 1); // online since the subscription, never lapsed in between

        // After dispose no more updates come, so the presence lapses once its duration has passed.
        m_cable->dispose();
        QTRY_VERIFY_WITH_TIMEOUT(!hub().isPresent(kToken), kWait);
        QCOMPARE(presence.size(), 2);
        // The second signal's second argument is false: the token is no longer present.
        QCOMPARE(presence.at(1).at(1).toBool(), false);
    }

    void noPresenceWithoutConfirmation() {
        // An unknown token gets no answer at all from the server, like Chatwoot's RoomChannel.
        hub().setValidTokens({QStringLiteral("someone-else")});
        // The only command is the subscribe. Without a confirmation, no presence is sent over four
        // intervals, no connection change is reported and no reconnect starts.
        makeCable().connect();
        QTRY_COMPARE_WITH_TIMEOUT(hub().commands().size(), 1, kWait);
        QTest::qWait(int((4 * kPresence).count()));
        QCOMPARE(hub().commands().size(), 1);
        QVERIFY(hub().presenceCommands(kToken).isEmpty());
        QVERIFY(!hub().isPresent(kToken));
        QVERIFY(m_changes.isEmpty());
        QCOMPARE(hub().acceptedCount(), 1);
    }

    // The simulator's side, checked frame by frame with a bare socket.

    void simulatorWelcomesPingsConfirmsAndBroadcasts() {
        // Frames are read straight off the socket. The welcome must come first and alone, followed
        // by pings.
        RawClient client(m_sim->cableUrl());
        QTRY_COMPARE_WITH_TIMEOUT(client.frames, QStringList{QStringLiteral(R"({"type":"welcome"})")}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!client.lastPing.isEmpty(), kWait);
        const QJsonValue pinged = parse(client.lastPing).value(QLatin1String("message"));
        QVERIFY(pinged.isDouble());
        // The ping's message is the server time in seconds since the epoch, within five seconds of
        // the test machine's clock.
        QVERIFY(qAbs(pinged.toInteger() - QDateTime::currentSecsSinceEpoch()) <= 5);

        // Spacing and string ids as another client might send them: echoed exactly, read anyway.
        const QString identifier = QStringLiteral(
            R"({"channel": "RoomChannel", "pubsub_token": "tok-good", "account_id": "3", "user_id": 7})");
        const QString subscribe = frameText({{QStringLiteral("command"), QStringLiteral("subscribe")},
                                             {QStringLiteral("identifier"), identifier}});
        client.ws.sendTextMessage(subscribe);
        // The welcome, the confirmation and the presence broadcast make three frames.
        QTRY_COMPARE_WITH_TIMEOUT(client.frames.size(), 3, kWait);
        QCOMPARE(parse(client.frames[1]),
                 (QJsonObject{{QStringLiteral("identifier"), identifier},
                              {QStringLiteral("type"), QStringLiteral("confirm_subscription")}}));
        const QJsonObject presence = parse(client.frames[2]);
        QCOMPARE(presence.value(QLatin1String("identifier")).toString(), identifier);
        QCOMPARE(presence.value(QLatin1String("message")).toObject().value(QLatin1String("event")).toString(),
                 kPresenceUpdate);
        QCOMPARE(presence.value(QLatin1String("message")).toObject().value(QLatin1String("data")).toObject(),
                 (QJsonObject{
                     {QStringLiteral("account_id"), 3},
                     {QStringLiteral("users"), QJsonObject{{QStringLiteral("7"), QStringLiteral("online")}}},
                     {QStringLiteral("contacts"), QJsonObject()}}));

        // A repeated subscribe gets no answer; the next frame is the broadcast.
        client.ws.sendTextMessage(subscribe);
        // Waiting until the hub has recorded the second subscribe means that, had it been
        // answered, the answer would come before the broadcast.
        QTRY_COMPARE_WITH_TIMEOUT(hub().commands().size(), 2, kWait);
        hub().broadcast(kToken, QStringLiteral("message.created"),
                        {{QStringLiteral("content"), QStringLiteral("<i>&")}});
        QTRY_COMPARE_WITH_TIMEOUT(client.frames.size(), 4, kWait);
        QVERIFY2(client.frames[3].contains(QLatin1String(R"("content":"\u003ci\u003e\u0026")")),
                 qPrintable(client.frames[3]));
        const QJsonObject message = parse(client.frames[3]).value(QLatin1String("message")).toObject();
        QCOMPARE(message.value(QLatin1String("data")).toObject(),
                 (QJsonObject{{QStringLiteral("content"), QStringLiteral("<i>&")},
                              {QStringLiteral("account_id"), 3}}));
    }

    // The token belongs to user 7 on account 1. An unknown token, another user or another account
    // is answered with silence, or with a reject in reject mode. Another channel gets silence even
    // in reject mode.
    void simulatorAuthorisesBySubscription_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("rejectMode");
        QTest::addColumn<QString>("answer"); // the frame type, empty for silence
        const QString good = QStringLiteral(
            R"({"channel":"RoomChannel","pubsub_token":"tok-good","account_id":1,"user_id":7})");
        const QString badToken = QStringLiteral(
            R"({"channel":"RoomChannel","pubsub_token":"tok-bad","account_id":1,"user_id":7})");
        const QString wrongUser = QStringLiteral(
            R"({"channel":"RoomChannel","pubsub_token":"tok-good","account_id":1,"user_id":8})");
        const QString wrongAccount = QStringLiteral(
            R"({"channel":"RoomChannel","pubsub_token":"tok-good","account_id":2,"user_id":7})");
        const QString confirm = QStringLiteral("confirm_subscription");
        const QString reject = QStringLiteral("reject_subscription");
        QTest::newRow("registered") << good << false << confirm;
        QTest::newRow("unknown token: silence") << badToken << false << QString();
        QTest::newRow("unknown token, reject mode") << badToken << true << reject;
        QTest::newRow("another user's token") << wrongUser << false << QString();
        QTest::newRow("account not the user's, reject mode") << wrongAccount << true << reject;
        QTest::newRow("other channel")
            << QStringLiteral(R"({"channel":"NotificationsChannel","pubsub_token":"tok-good"})") << true
            << QString();
    }
    void simulatorAuthorisesBySubscription() {
        QFETCH(QString, identifier);
        QFETCH(bool, rejectMode);
        QFETCH(QString, answer);
        hub().addToken(kToken, 7, {1});
        hub().setRejectInvalid(rejectMode);
        RawClient client(m_sim->cableUrl());
        QTRY_COMPARE_WITH_TIMEOUT(client.frames.size(), 1, kWait); // welcome
        client.ws.sendTextMessage(frameText({{QStringLiteral("command"), QStringLiteral("subscribe")},
                                             {QStringLiteral("identifier"), identifier}}));
        QTRY_COMPARE_WITH_TIMEOUT(hub().commands().size(), 1, kWait);
        // A marker frame after the subscribe has been recorded closes the window of replies to
        // look at.
        hub().sendRaw(QString(), QStringLiteral(R"({"type":"marker"})"));
        QTRY_VERIFY_WITH_TIMEOUT(client.frames.last().contains(QLatin1String("marker")), kWait);

        // Leaves out the welcome at the front and the marker at the end, so only replies to the
        // subscribe remain.
        const QStringList replies = client.frames.mid(1, client.frames.size() - 2);
        if (answer.isEmpty()) {
            QCOMPARE(replies, QStringList());
        } else {
            QVERIFY(!replies.isEmpty());
            QCOMPARE(parse(replies[0]).value(QLatin1String("type")).toString(), answer);
            QCOMPARE(parse(replies[0]).value(QLatin1String("identifier")).toString(), identifier);
        }
        // The socket stays open in every case. Only a confirmation leaves a subscriber for the
        // token.
        QCOMPARE(hub().connectionCount(), 1);
        QCOMPARE(hub().subscriberCount(kToken), answer == QLatin1String("confirm_subscription") ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestCable)
#include "tst_cable.moc"
