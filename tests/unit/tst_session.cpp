/*
 * Qt Test cases for AccountSession and LruCache. Each session case runs against a seeded simulator
 * that init starts fresh and cleanup destroys. The session cases count the requests the simulator
 * records against the replies the session's network manager finishes. They also check that dispose
 * cuts off both in-flight and later calls, and that two sessions of one agent split broadcast
 * events by account. The cache case walks an eviction order by hand.
 */
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "services/AccountSession.h"
#include "services/AttachmentActions.h"
#include "services/ChatwootApi.h"
#include "services/LruCache.h"
#include "services/NetworkError.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

class TestSession : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;

    // Takes the server settings from a helper-made session and builds a new session for the given
    // account id; only that copied ServerConfig outlives the helper's session.
    std::unique_ptr<AccountSession> session(qint64 accountId) {
        auto s = TestSupport::session(*m_sim, true);
        ServerConfig server = s->server();
        // Name and role are fixed, so two sessions made here differ only in the account id.
        VozuAccount account{accountId, QStringLiteral("Conta"), QStringLiteral("agent")};
        return std::make_unique<AccountSession>(server, account, AccountSession::Options());
    }

private Q_SLOTS:
    // A new simulator per case, so scripted faults and recorded requests never carry over between
    // cases.
    void init() {
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
    }
    void cleanup() { m_sim.reset(); }

    // Every request of the session, the profile refresh and a download included, goes through
    // its one network manager.
    void oneNetworkManagerForEverything() {
        const auto s = TestSupport::session(*m_sim);
        QSignalSpy finished(s->network(), &QNetworkAccessManager::finished);
        // Requests recorded before this point are discarded, so the count at the end covers only
        // the calls below.
        m_sim->clearRequests();
        for (int i = 0; i < 5; ++i)
            await(s->api()->conversations(QStringLiteral("all"), QStringLiteral("open")));
        await(s->api()->teams());
        // refreshProfile both returns the updated config and stores it in the session, which is
        // why the token is checked in both places.
        const ServerConfig refreshed = await(s->refreshProfile());
        QCOMPARE(refreshed.pubsubToken, SeedData::agentPubsubToken());
        QCOMPARE(s->server().pubsubToken, SeedData::agentPubsubToken());
        AttachmentActions actions;
        actions.setSession(s.get());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.saveToDownloadsTask(m_sim->baseUrl().toString() + QStringLiteral("/sem-arquivo.pdf")));
        QCOMPARE(toasts.size(), 1); // the simulator has no such file: "Falha ao salvar"
        // Five conversation lists, one teams call, one profile refresh and one download make
        // eight; matching the simulator's count shows none of them went through another manager.
        QCOMPARE(finished.size(), 8);
        QCOMPARE(m_sim->requests().size(), 8);
    }

    // A disposed session sends nothing more, and what was on its way ends as abandoned.
    void disposedSessionSendsNothing() {
        const auto s = TestSupport::session(*m_sim);
        // The 500 ms delay keeps the first conversations request pending long enough to dispose
        // the session while it waits.
        m_sim->script(QStringLiteral("GET"), QStringLiteral(".*/conversations.*"), SimFault::delay(500));
        std::exception_ptr inFlight;
        bool done = false;
        // The lambda is invoked at once, and the catch keeps the exception so its type can be
        // checked after dispose.
        auto task = [&]() -> QCoro::Task<> {
            try {
                co_await s->api()->conversations(QStringLiteral("all"), QStringLiteral("open"));
            } catch (...) {
                inFlight = std::current_exception();
            }
            done = true;
        }();
        // Waiting until the simulator holds the request makes sure dispose meets it in flight, not
        // before it was sent.
        QTRY_COMPARE(m_sim->requests().size(), 1);
        s->dispose();
        QTRY_VERIFY(done);
        QVERIFY(inFlight);
        QVERIFY_THROWS_EXCEPTION(NetworkError, std::rethrow_exception(inFlight));
        // Cleared so the final count shows only what is sent after dispose.
        m_sim->clearRequests();
        QVERIFY_THROWS_EXCEPTION(NetworkError, await(s->api()->teams()));
        // A disposed session hands out no cable at all.
        QCOMPARE(s->startLive({}), nullptr);
        // The short wait gives any stray request time to arrive before asserting that none did.
        QTest::qWait(100);
        QCOMPARE(m_sim->requests().size(), 0);
    }

    // Two accounts of one agent side by side: the server streams the agent's events to both
    // subscriptions; each session hears only its own account's.
    void sideBySideSessionsHearTheirOwnAccount() {
        const auto first = session(SeedData::kAdminAccountId);
        const auto second = session(SeedData::kAgentAccountId);
        ChatwootCable *a = first->startLive({});
        ChatwootCable *b = second->startLive({});
        QVERIFY(a && b && a != b);
        QSignalSpy upA(a, &ChatwootCable::connectedChanged);
        QSignalSpy upB(b, &ChatwootCable::connectedChanged);
        a->connect();
        b->connect();
        // Waits up to five seconds for both cables before anything is broadcast.
        QTRY_VERIFY_WITH_TIMEOUT(a->isConnected() && b->isConnected(), 5000);
        // Presence broadcasts come and go on their own; the messages are what is counted.
        QList<qint64> heardA, heardB;
        // Builds a handler per list that keeps only the account_id of message.created events.
        const auto record = [](QList<qint64> *into) {
            return [into](const CableEvent &e) {
                if (e.event == QLatin1String("message.created"))
                    into->append(e.data.value(QLatin1String("account_id")).toInteger());
            };
        };
        QObject::connect(a, &ChatwootCable::eventArrived, this, record(&heardA));
        QObject::connect(b, &ChatwootCable::eventArrived, this, record(&heardB));
        for (const qint64 account : {SeedData::kAdminAccountId, SeedData::kAgentAccountId}) {
            m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"),
                                     QJsonObject{{QStringLiteral("account_id"), account},
                                                 {QStringLiteral("conversation_id"), 7},
                                                 {QStringLiteral("content"), QStringLiteral("oi")}});
        }
        QTRY_COMPARE(heardA.size(), 1);
        QTRY_COMPARE(heardB.size(), 1);
        // After each side has one message, a brief extra wait lets a wrong second delivery show up
        // in the exact comparisons below.
        QTest::qWait(100);
        QCOMPARE(heardA, QList<qint64>{SeedData::kAdminAccountId});
        QCOMPARE(heardB, QList<qint64>{SeedData::kAgentAccountId});
        // Each session owns its own network manager.
        QVERIFY(first->network() != second->network());
    }

    void lruCacheDropsTheLeastRecentlyUsed() {
        // Capacity three: inserting a fourth distinct key evicts the least recently used, and
        // reading with value() counts as a use.
        LruCache<qint64, QString> cache(3);
        cache.insert(1, QStringLiteral("a"));
        cache.insert(2, QStringLiteral("b"));
        cache.insert(3, QStringLiteral("c"));
        QCOMPARE(cache.value(1), QStringLiteral("a")); // 1 is now the most recent
        cache.insert(4, QStringLiteral("d"));          // 2 goes
        QVERIFY(!cache.contains(2));
        QCOMPARE(cache.size(), 3);
        cache.insert(3, QStringLiteral("c2")); // replacing refreshes, never grows
        cache.insert(5, QStringLiteral("e"));  // 1 goes now
        QVERIFY(!cache.contains(1));
        QCOMPARE(cache.value(3), QStringLiteral("c2"));
        QCOMPARE(cache.size(), 3);
        // Removing frees a slot; value with a default returns that default for a missing key.
        cache.remove(3);
        QCOMPARE(cache.value(3, QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(cache.size(), 2);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
