#include "TestSupport.h"
#include "services/Storage.h"
#include "services/platform/KeychainSecureStore.h"

#include <QtTest>

using TestSupport::await;

// Against the real Secret Service of the headless session (gnome-keyring).
class TestKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        // In CI the keychain is what this test is for: a run without the session is broken.
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("no D-Bus session in CI: the tests run through scripts/headless-session.sh");
        QSKIP("no D-Bus session: run through scripts/headless-session.sh");
    }

    void roundTripThroughTheKeychain() {
        TestSupport::IsolatedStores stores(true);
        await(Storage::secureStore()->remove(Storage::kServers));
        QVERIFY(await(Storage::loadServers()).isEmpty());
        ServerConfig s;
        s.id = QStringLiteral("1700000000000");
        s.url = QStringLiteral("chat.example.com");
        s.token = QString(5000, QLatin1Char('t')); // larger than any one Windows entry
        s.accounts = {{1, QStringLiteral("Suporte ção"), QStringLiteral("administrator")}};
        await(Storage::upsertServer(s));
        QCOMPARE(await(Storage::loadServers()), QList<ServerConfig>{s});
        await(Storage::removeServer(s.id));
        QVERIFY(await(Storage::loadServers()).isEmpty());
        await(Storage::setGroqKey(QStringLiteral(" gsk_1 ")));
        QCOMPARE(await(Storage::groqKey()), std::optional<QString>(QStringLiteral("gsk_1")));
        await(Storage::setGroqKey(QString()));
        QCOMPARE(await(Storage::groqKey()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
