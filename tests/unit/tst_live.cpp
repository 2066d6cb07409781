// The live channel and the REST client together against a seeded simulator: what the agent does
// through the API reaches the agent's channel, and only known agents are subscribed.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "services/ChatwootApi.h"
#include "services/ChatwootCable.h"

#include <QSignalSpy>
#include <QtTest>

class TestLive : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatwootSim> m_sim;

    // Builds a fresh, caller-owned channel to the simulator's cable address for the given pubsub
    // token and account, always as the seeded agent, so each test varies only the token and the
    // account.
    std::unique_ptr<ChatwootCable> cable(const QString &pubsub, qint64 account) {
        return std::make_unique<ChatwootCable>(m_sim->cableUrl().toString(), pubsub, account,
                                               SeedData::kAgentId);
    }

private Q_SLOTS:
    // Runs before every test, so each test gets its own newly seeded simulator; QVERIFY ends the
    // test early if startup returned null.
    void init() {
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
    }
    // Runs after every test and stops the simulator before the next init starts another.
    void cleanup() { m_sim.reset(); }

    void sentMessageReachesTheChannel() {
        auto live = cable(SeedData::agentPubsubToken(), SeedData::kAdminAccountId);
        // Both spies are attached before connect(), so a signal emitted while connecting is still
        // recorded.
        QSignalSpy connected(live.get(), &ChatwootCable::connectedChanged);
        QSignalSpy events(live.get(), &ChatwootCable::eventArrived);
        live->connect();
        // wait() returns on the first connectedChanged within 5000 ms; isConnected() then confirms
        // the change went to connected and not away from it.
        QVERIFY(connected.wait(5000));
        QVERIFY(live->isConnected());

        ChatwootApi api(m_sim->baseUrl().toString(), SeedData::agentToken(), SeedData::kAdminAccountId);
        const ConversationsPage page =
            TestSupport::await(api.conversations(QStringLiteral("all"), QStringLiteral("open")));
        QVERIFY(!page.payload.isEmpty());
        // Takes the id of the first open conversation in the seeded page; the check above
        // guarantees first() has an element.
        const qint64 id = page.payload.first().toObject().value(QLatin1String("id")).toInteger();
        TestSupport::await(api.sendText(id, QStringLiteral("Olá, já verifiquei seu pedido."), false));

        // Polls the spy's recorded events until one is a message.created whose content is exactly
        // the text sent above, for up to 5000 ms; any other events recorded meanwhile are ignored.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(events.cbegin(), events.cend(),
                                             [&](const QList<QVariant> &args) {
                                                 const auto e = args.first().value<CableEvent>();
                                                 return e.event == QLatin1String("message.created") &&
                                                        e.data.value(QLatin1String("content")).toString() ==
                                                            QStringLiteral("Olá, já verifiquei seu pedido.");
                                             }),
                                 5000);
    }

    void unknownTokenIsNeverConfirmed() {
        auto live = cable(QStringLiteral("not-a-real-pubsub-token"), SeedData::kAdminAccountId);
        QSignalSpy connected(live.get(), &ChatwootCable::connectedChanged);
        live->connect();
        // The test passes only if no connectedChanged arrives within 1500 ms: an unknown token is
        // never confirmed, so the channel stays disconnected.
        QVERIFY(!connected.wait(1500));
        QVERIFY(!live->isConnected());
    }
};

// Generates main() with a non-GUI application object; the moc include follows because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestLive)
#include "tst_live.moc"
