/*
 * Drives EntryGate through boot against isolated stores and a scripted biometric backend, checking
 * where it sends the user and when it locks. Each test gets fresh stores and a fresh AppServices
 * in init. The FakeBiometric is shared into that config, so a test can change the fake's answers
 * after the gate exists. Tests seed servers, the last-selection preference and the biometric
 * setting through Storage before building the gate, then call bootAndWait. The lock and
 * update-check tests then read the fake's call count and drive unlockTask to change the lock.
 */
#include "TestSupport.h"
#include "core/EntryGate.h"
#include "services/AppServices.h"
#include "services/Storage.h"
#include "services/platform/Biometric.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

namespace {
// Scripted backend. available() throws when throws is set and otherwise returns isAvailable.
// authenticate() counts calls, keeps the reason text and returns answer, which starts false, so
// any unlock is refused until a test sets it.
class FakeBiometric final : public BiometricBackend {
public:
    bool isAvailable = true;
    bool answer = false;
    bool throws = false;
    // Only authenticate() increments this, so the lock test can tell whether the gate asked for
    // verification during boot.
    int asked = 0;
    QCoro::Task<bool> available() override {
        if (throws)
            throw std::runtime_error("no device");
        co_return isAvailable;
    }
    QCoro::Task<bool> authenticate(QString reason) override {
        ++asked;
        lastReason = reason;
        co_return answer;
    }
    QString lastReason;
};

// Builds a server with the given id and accounts and a fixed https URL whose host is
// chat.example.com. destinations compares serverHost() against that host.
ServerConfig server(const QString &id, QList<VozuAccount> accounts) {
    ServerConfig s;
    s.id = id;
    s.url = QStringLiteral("https://chat.example.com/");
    s.token = QStringLiteral("tok");
    s.accounts = std::move(accounts);
    return s;
}

void bootAndWait(EntryGate &gate) {
    QSignalSpy spy(&gate, &EntryGate::stateChanged);
    gate.boot();
    // Polls while spinning the event loop for up to 5000 ms until loading() is false, and fails
    // the test otherwise, so boot's coroutines have finished before callers read the gate.
    QTRY_VERIFY_WITH_TIMEOUT(!gate.loading(), 5000);
}
} // namespace

class TestGate : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    // Handed to AppServices through config.biometric, so a test's edits to this object reach the
    // backend the gate uses.
    std::shared_ptr<FakeBiometric> m_bio;
    std::unique_ptr<AppServices> m_services;

private Q_SLOTS:
    // Runs before every test function. The stores exist before AppServices is built, and cleanup
    // resets them in reverse order, services first.
    void init() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_bio = std::make_shared<FakeBiometric>();
        AppServices::Config config;
        config.biometric = m_bio;
        m_services = std::make_unique<AppServices>(config);
    }
    void cleanup() {
        m_services.reset();
        m_stores.reset();
    }

    // The last selection reads as serverId:accountId. For example, "100:2" names server 100 and
    // account 2, which exists, giving Workspace and account 2. "100:5" names account 5, which
    // belongs only to server 200, giving Servers and account 0.
    void destinations_data() {
        QTest::addColumn<QList<ServerConfig>>("servers");
        QTest::addColumn<QString>("last");
        QTest::addColumn<EntryGate::Destination>("destination");
        QTest::addColumn<qint64>("account");
        const auto two =
            QList<ServerConfig>{server(QStringLiteral("100"), {{1, QStringLiteral("Suporte"), {}},
                                                               {2, QStringLiteral("Vendas"), {}}}),
                                server(QStringLiteral("200"), {{5, QStringLiteral("Outra"), {}}})};
        // With no servers saved, even a well-formed stored "100:1" is expected to give Servers and
        // account 0.
        QTest::newRow("first start") << QList<ServerConfig>{} << QStringLiteral("100:1")
                                     << EntryGate::Destination::Servers << qint64(0);
        QTest::newRow("no last selection")
            << two << QString() << EntryGate::Destination::Servers << qint64(0);
        QTest::newRow("last without colon")
            << two << QStringLiteral("100") << EntryGate::Destination::Servers << qint64(0);
        QTest::newRow("found") << two << QStringLiteral("100:2") << EntryGate::Destination::Workspace
                               << qint64(2);
        QTest::newRow("second server")
            << two << QStringLiteral("200:5") << EntryGate::Destination::Workspace << qint64(5);
        QTest::newRow("account removed")
            << two << QStringLiteral("100:5") << EntryGate::Destination::Servers << qint64(0);
        QTest::newRow("server removed")
            << two << QStringLiteral("300:1") << EntryGate::Destination::Servers << qint64(0);
    }
    void destinations() {
        QFETCH(QList<ServerConfig>, servers);
        QFETCH(QString, last);
        // Servers and the preference are written before the gate is built, because boot reads
        // them.
        await(Storage::saveServers(servers));
        // An empty last string means no preference is written at all, not an empty one.
        if (!last.isEmpty())
            Storage::writePreference(Storage::kLast, last);
        EntryGate gate(m_services.get());
        bootAndWait(gate);
        QTEST(gate.destination(), "destination");
        QTEST(gate.accountId(), "account");
        // No biometric setting is stored in this test, and no row is expected to lock.
        QVERIFY(!gate.locked());
        // serverHost() is checked only on Workspace rows; it is expected to be the URL's host,
        // without the scheme or the trailing slash.
        if (gate.destination() == EntryGate::Destination::Workspace)
            QCOMPARE(gate.serverHost(), QStringLiteral("chat.example.com"));
    }

    // A lock is expected only when a server exists, the setting is on, and the backend reports
    // available without throwing; any one missing gives false.
    void lock_data() {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("locked");
        QTest::newRow("enabled and available") << true << true << true << false << true;
        QTest::newRow("first start never locks") << false << true << true << false << false;
        QTest::newRow("lock off") << true << false << true << false << false;
        QTest::newRow("no biometric support") << true << true << false << false << false;
        QTest::newRow("biometric error") << true << true << true << true << false;
    }
    void lock() {
        QFETCH(bool, withServer);
        QFETCH(bool, enabled);
        QFETCH(bool, available);
        // The fake is configured before the gate boots, because boot queries available().
        m_bio->isAvailable = available;
        QFETCH(bool, throws);
        m_bio->throws = throws;
        if (withServer)
            await(Storage::saveServers({server(QStringLiteral("1"), {{1, QStringLiteral("A"), {}}})}));
        await(Storage::setBiometric(enabled));
        EntryGate gate(m_services.get());
        bootAndWait(gate);
        QTEST(gate.locked(), "locked");
        // A locked gate asks for verification at once, with the product's reason text.
        QCOMPARE(m_bio->asked, gate.locked() ? 1 : 0);
        if (gate.locked())
            QCOMPARE(m_bio->lastReason, QStringLiteral("Use sua digital para entrar no QAV VOZU"));
    }

    // The fake answers false by default, so the first unlockTask is refused and the gate stays
    // locked; setting answer to true lets the second one clear the lock.
    void unlockOnlyOnSuccess() {
        await(Storage::saveServers({server(QStringLiteral("1"), {{1, QStringLiteral("A"), {}}})}));
        await(Storage::setBiometric(true));
        EntryGate gate(m_services.get());
        bootAndWait(gate);
        QVERIFY(gate.locked());
        await(gate.unlockTask()); // the agent taps again; still refused
        QVERIFY(gate.locked());
        m_bio->answer = true;
        await(gate.unlockTask());
        QVERIFY(!gate.locked());
    }

    void updateCheckRunsTwoSecondsAfterBootWhenUnlocked() {
        EntryGate gate(m_services.get());
        QSignalSpy due(&gate, &EntryGate::updateCheckDue);
        QElapsedTimer clock;
        clock.start();
        bootAndWait(gate);
        // wait() returns as soon as the signal arrives, so the elapsed time measures the delay
        // from before boot; the 1800 ms bound leaves slack under two seconds.
        QVERIFY(due.wait(5000));
        QVERIFY(clock.elapsed() >= 1800); // well after boot, not at once
    }

    void lockedGateSkipsTheUpdateCheck() {
        await(Storage::saveServers({server(QStringLiteral("1"), {{1, QStringLiteral("A"), {}}})}));
        await(Storage::setBiometric(true));
        EntryGate gate(m_services.get());
        QSignalSpy due(&gate, &EntryGate::updateCheckDue);
        bootAndWait(gate);
        QVERIFY(gate.locked());
        // 2600 ms covers the two-second delay with a margin: a locked gate must not emit the
        // signal at all.
        QVERIFY(!due.wait(2600));
        m_bio->answer = true;
        await(gate.unlockTask());
        QVERIFY(!due.wait(300)); // unlocking later does not start it
    }

    void unreadableStoreLeadsToServersScreen() {
        // Every read from the secure store fails. Boot is still expected to finish and land on the
        // servers screen, unlocked.
        m_stores->secure->failReads = true;
        EntryGate gate(m_services.get());
        bootAndWait(gate);
        QCOMPARE(gate.destination(), EntryGate::Destination::Servers);
        QVERIFY(!gate.locked());
    }
};

QTEST_GUILESS_MAIN(TestGate)
#include "tst_gate.moc"
