/*
 * Tests the add-server and servers screens against a seeded local simulator, with storage kept
 * apart for every test. AddServerScreen takes an address and a token, validates them by fetching
 * the profile, shows its accounts and then saves a ServerConfig to Storage; saving needs a profile
 * from an earlier validation, and a plain-http address first needs the agent's agreement.
 * ServersScreen lists what Storage holds, reloads only after a successful add, removes servers,
 * and stores the last selection before asking for a workspace, which EntryGate then resolves on
 * the next start. Most steps are coroutine tasks the tests await before checking state.
 */
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/EntryGate.h"
#include "screens/addserver/AddServerScreen.h"
#include "screens/servers/ServersScreen.h"
#include "services/AppServices.h"
#include "services/ChatwootApi.h"
#include "services/Storage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

namespace {
// Builds a QString from a UTF-8 literal, so accented expected sentences compare correctly.
QString s(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// The token is derived from the id, e.g. id "100" gives "tok-100", so every server has a different
// one.
ServerConfig server(const QString &id, const QString &url, QList<VozuAccount> accounts) {
    ServerConfig c;
    c.id = id;
    c.url = url;
    c.token = QStringLiteral("tok-") + id;
    c.agentName = QStringLiteral("Ana Souza");
    c.accounts = std::move(accounts);
    return c;
}

// The first server has two accounts and the second one; the second address has no scheme and a
// trailing slash, yet its host role shows the bare host.
QList<ServerConfig> twoServers() {
    QList<ServerConfig> list;
    list.append(server(QStringLiteral("100"), QStringLiteral("https://suporte.qav.com.br"),
                       {{1, QStringLiteral("QAV Atendimento"), {}}, {2, QStringLiteral("Loja Vozu"), {}}}));
    list.append(server(QStringLiteral("200"), QStringLiteral("chat.vozu.com.br/"),
                       {{7, QStringLiteral("Vozu Vendas"), {}}}));
    return list;
}

// Reads the stored last selection, kept as "serverId:accountId" such as "100:1".
QString lastStored() {
    return Storage::preferences()->value(QStringLiteral("qav_last")).toString();
}
} // namespace

class TestServers : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;

    QString base() const { return m_sim->baseUrl().toString(); }
    // Fills the fields with the simulator's address and a valid token, then awaits validation and
    // requires a profile.
    void validated(AddServerScreen &screen) {
        screen.setAddress(base());
        screen.setToken(SeedData::agentToken());
        await(screen.validateTask());
        QVERIFY(screen.hasProfile());
    }

private Q_SLOTS:
    // Runs before every test: fresh stores first, then a seeded simulator, and the test fails at
    // once if the simulator did not start.
    void init() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
    }
    // Stops the simulator before the stores are dropped.
    void cleanup() {
        m_sim.reset();
        m_stores.reset();
    }

    // ---- add-server screen ----

    void startsWithTheDeploymentAddress() {
        AddServerScreen screen;
        // A build-time default address, required to use https.
        QCOMPARE(screen.address(), QStringLiteral(QAV_DEFAULT_SERVER_URL));
        QVERIFY(screen.address().startsWith(QLatin1String("https://")));
        QVERIFY(screen.token().isEmpty());
        QVERIFY(!screen.busy());
        QVERIFY(screen.error().isEmpty());
        QVERIFY(!screen.hasProfile());
    }

    // The run command hands the demo server over in the environment: taken whole or not at
    // all, and removed so that no program the app starts inherits the token.
    void suggestedServerComesFromTheEnvironmentOnce_data() {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<bool>("taken");
        QTest::newRow("both") << QByteArray(" http://127.0.0.1:3000 ") << QByteArray("tok") << true;
        QTest::newRow("no token") << QByteArray("http://127.0.0.1:3000") << QByteArray() << false;
        QTest::newRow("no address") << QByteArray() << QByteArray("tok") << false;
    }
    // Sets both variables, takes the suggestion into a config, and checks the result.
    void suggestedServerComesFromTheEnvironmentOnce() {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, token);
        QFETCH(bool, taken);
        // An empty value counts as absent: the rows with one side missing take neither field.
        qputenv("QAV_SUGGEST_SERVER_URL", url);
        qputenv("QAV_SUGGEST_SERVER_TOKEN", token);
        AppServices::Config config;
        AppServices::takeSuggestedServer(config);
        QCOMPARE(config.suggestedServerUrl, taken ? QStringLiteral("http://127.0.0.1:3000") : QString());
        QCOMPARE(config.suggestedServerToken, taken ? QStringLiteral("tok") : QString());
        // Both variables are gone after the call in every row, including those where nothing was
        // taken.
        QVERIFY(!qEnvironmentVariableIsSet("QAV_SUGGEST_SERVER_URL"));
        QVERIFY(!qEnvironmentVariableIsSet("QAV_SUGGEST_SERVER_TOKEN"));

        // Only an untouched form takes it.
        AppServices::Config suggestion;
        suggestion.suggestedServerUrl = QStringLiteral("http://127.0.0.1:3000");
        suggestion.suggestedServerToken = QStringLiteral("tok");
        const AppServices services(suggestion);
        AddServerScreen fresh;
        fresh.offerSuggestion(&services);
        QCOMPARE(fresh.address(), suggestion.suggestedServerUrl);
        QCOMPARE(fresh.token(), suggestion.suggestedServerToken);
        AddServerScreen typed;
        // Typing a token makes the form touched, so the suggestion replaces neither field and the
        // address keeps its default.
        typed.setToken(QStringLiteral("mine"));
        typed.offerSuggestion(&services);
        QCOMPARE(typed.address(), QStringLiteral(QAV_DEFAULT_SERVER_URL));
        QCOMPARE(typed.token(), QStringLiteral("mine"));
    }

    void validationShowsTheProfileAndSavesTheFieldsAsTyped() {
        AddServerScreen screen;
        // Checks the accounts model's signals and indexes stay consistent while validation resets
        // it.
        QAbstractItemModelTester tester(screen.accounts(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy busy(&screen, &AddServerScreen::busyChanged);
        // A trailing slash and a token wrapped in blanks and a newline; validation still succeeds.
        screen.setAddress(base() + QStringLiteral("/"));
        screen.setToken(QStringLiteral("  ") + SeedData::agentToken() + QStringLiteral("\n"));
        await(screen.validateTask());

        QCOMPARE(busy.size(), 2); // on, then off
        QVERIFY(!screen.busy());
        // The token is sent trimmed: the header holds the bare token.
        QCOMPARE(m_sim->requests().last().header("api_access_token"), SeedData::agentToken().toUtf8());
        QVERIFY(screen.error().isEmpty());
        QVERIFY(screen.hasProfile());
        QCOMPARE(screen.profileName(), QStringLiteral("Ana Souza"));
        QCOMPARE(screen.accounts()->count(), 2);
        QCOMPARE(screen.accounts()->index(0).data(VozuAccountsModel::NameRole).toString(),
                 QStringLiteral("QAV Atendimento"));
        // The save button text includes the account count, here 2.
        QCOMPARE(screen.saveText(), QStringLiteral("Salvar servidor (2 contas)"));

        // Edited after validating: the edited address goes with the earlier profile.
        screen.setAddress(QStringLiteral("  https://outro.qav.com.br  "));
        QSignalSpy saved(&screen, &AddServerScreen::saved);
        // Saving does not validate again: the stored config has the edited, trimmed address with
        // the earlier profile's agent, pubsub token and accounts.
        await(screen.saveTask());
        QCOMPARE(saved.size(), 1);
        const QList<ServerConfig> stored = await(Storage::loadServers());
        QCOMPARE(stored.size(), 1);
        const ServerConfig &c = stored.first();
        QCOMPARE(c.url, QStringLiteral("https://outro.qav.com.br"));
        QCOMPARE(c.token, SeedData::agentToken());
        QCOMPARE(c.agentId, SeedData::kAgentId);
        QCOMPARE(c.pubsubToken, SeedData::agentPubsubToken());
        QCOMPARE(c.agentName, QStringLiteral("Ana Souza"));
        QVERIFY(!c.agentEmail.isEmpty());
        QCOMPARE(c.accounts.size(), 2);
        QCOMPARE(c.accounts[1].id, SeedData::kAgentAccountId);
        // The new server's id is the save time in milliseconds since the epoch, so it must lie
        // within a minute of now.
        const qint64 id = c.id.toLongLong();
        QVERIFY(qAbs(id - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    void validationFailures_data() {
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<QString>("text");
        // A valid profile with an empty account list is still a failure, with its own sentence.
        QTest::newRow("no accounts") << SimFault::status(200, "{\"id\":1,\"name\":\"Ana\",\"accounts\":[]}")
                                     << s("Token válido, mas sem contas vinculadas.");
        // The HTTP status, here 502, is put into the sentence.
        QTest::newRow("server error") << SimFault::status(502, "{}") << s("Erro do servidor (502).");
        QTest::newRow("dropped") << SimFault::drop() << s("Falha de conexão com o servidor.");
        // Both a body that is not JSON and accounts given as an object instead of a list end in
        // the unexpected-error sentence.
        QTest::newRow("not JSON") << SimFault::malformed() << s("Erro inesperado ao validar.");
        QTest::newRow("accounts of the wrong shape")
            << SimFault::status(200, "{\"id\":1,\"accounts\":{\"id\":1}}")
            << s("Erro inesperado ao validar.");
    }
    void validationFailures() {
        QFETCH(SimFault, fault);
        QFETCH(QString, text);
        AddServerScreen screen;
        validated(screen);

        // A second validation hides the earlier profile at once and keeps it hidden on failure.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), fault);
        // Not awaited yet: busy is set and the earlier profile and accounts are cleared as soon as
        // validation starts.
        auto task = screen.validateTask();
        QVERIFY(screen.busy());
        QVERIFY(!screen.hasProfile());
        QCOMPARE(screen.accounts()->count(), 0);
        await(std::move(task));
        QCOMPARE(screen.error(), text);
        QVERIFY(!screen.hasProfile());
        QVERIFY(!screen.busy());
        // The fields stay for another try.
        QCOMPARE(screen.address(), base());
        QCOMPARE(screen.token(), SeedData::agentToken());

        // Nothing to save without a profile.
        await(screen.saveTask());
        QVERIFY(await(Storage::loadServers()).isEmpty());

        m_sim->clearScripts();
        // With the scripts cleared, the same fields validate again.
        await(screen.validateTask());
        QVERIFY(screen.error().isEmpty());
        QVERIFY(screen.hasProfile());
    }

    void wrongTokenIsRefusedByTheServer() {
        AddServerScreen screen;
        screen.setAddress(base());
        screen.setToken(QStringLiteral("not-a-token"));
        await(screen.validateTask());
        // The simulator refuses the unknown token, which becomes the invalid-token sentence.
        QCOMPARE(screen.error(), s("Token inválido ou sem permissão."));
        QVERIFY(!screen.hasProfile());
    }

    void savingTwiceStoresTwoServers() {
        AddServerScreen screen;
        validated(screen);
        // Back to back, both saves usually fall in the same millisecond.
        await(screen.saveTask());
        await(screen.saveTask());
        QList<ServerConfig> stored = await(Storage::loadServers());
        QCOMPARE(stored.size(), 2);
        // Two saves in the same millisecond still get different ids.
        QVERIFY(stored[0].id != stored[1].id);

        // A double click while the first save runs stores once (a slow store keeps it running).
        auto slow = std::make_shared<MemorySecureStore>(0, 30);
        // The slow store starts with the entries already saved, so the two servers stored above
        // stay visible.
        slow->entries = m_stores->secure->entries;
        // Storage uses the slow store from here on, which keeps the first save running while the
        // second is asked for.
        Storage::setSecureStore(slow);
        QSignalSpy saved(&screen, &AddServerScreen::saved);
        auto first = screen.saveTask();
        // Asked for while the first save is still running; it stores nothing and emits no saved.
        auto second = screen.saveTask();
        await(std::move(first));
        await(std::move(second));
        // Two from before plus one from the double click gives 3.
        QCOMPARE(await(Storage::loadServers()).size(), 3);
        QCOMPARE(saved.size(), 1);
    }

    void failingSaveLeavesTheScreenOpen() {
        AddServerScreen screen;
        validated(screen);
        QSignalSpy saved(&screen, &AddServerScreen::saved);
        // With writes failing the save ends without saved and without an error sentence, and the
        // same screen saves once writes work again.
        m_stores->secure->failWrites = true;
        await(screen.saveTask());
        QCOMPARE(saved.size(), 0);
        QVERIFY(screen.error().isEmpty());
        m_stores->secure->failWrites = false;
        await(screen.saveTask());
        QCOMPARE(saved.size(), 1);
    }

    // ---- servers screen ----

    void loadListsTheStoredServersInOrder() {
        await(Storage::saveServers(twoServers()));
        ServersScreen screen;
        QAbstractItemModelTester tester(screen.servers(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Loading is already true right after construction, before loadTask() is awaited.
        QVERIFY(screen.loading());
        await(screen.loadTask());
        QVERIFY(!screen.loading());
        ServersModel *m = screen.servers();
        QCOMPARE(m->count(), 2);
        // The host role drops the scheme and the trailing slash.
        QCOMPARE(m->index(0).data(ServersModel::HostRole).toString(), QStringLiteral("suporte.qav.com.br"));
        QCOMPARE(m->index(1).data(ServersModel::HostRole).toString(), QStringLiteral("chat.vozu.com.br"));
        QCOMPARE(m->index(1).data(ServersModel::AgentNameRole).toString(), QStringLiteral("Ana Souza"));
        // Each row exposes its own accounts model as a pointer.
        auto *accounts = m->index(0).data(ServersModel::AccountsRole).value<VozuAccountsModel *>();
        QVERIFY(accounts);
        QCOMPARE(accounts->count(), 2);
        QCOMPARE(accounts->index(1).data(VozuAccountsModel::AccountIdRole).toLongLong(), 2);

        // A reload where one record changed touches that row only.
        QList<ServerConfig> changed = twoServers();
        changed[1].agentName = QStringLiteral("Bruno Lima");
        await(Storage::saveServers(changed));
        QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy dataChanged(m, &QAbstractItemModel::dataChanged);
        await(screen.loadTask());
        QCOMPARE(inserted.size() + removed.size(), 0);
        // The reload compares records and signals only the changed row, with no inserts or
        // removals.
        QCOMPARE(dataChanged.size(), 1);
        QCOMPARE(dataChanged.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(m->index(1).data(ServersModel::AgentNameRole).toString(), QStringLiteral("Bruno Lima"));
        // The unchanged row keeps the same accounts model object, not a rebuilt one.
        QCOMPARE(m->index(0).data(ServersModel::AccountsRole).value<VozuAccountsModel *>(), accounts);
    }

    void onlyASavedServerReloads() {
        ServersScreen screen;
        QAbstractItemModelTester tester(screen.servers(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        await(screen.loadTask());
        QCOMPARE(screen.servers()->count(), 0);
        QSignalSpy asked(&screen, &ServersScreen::addServerRequested);
        // addServer() only asks for the add-server screen; it loads nothing.
        screen.addServer();
        QCOMPARE(asked.size(), 1);

        await(Storage::saveServers(twoServers()));
        // A negative answer skips the reload even though storage now holds two servers; the short
        // wait gives a wrong reload time to show.
        screen.addServerAnswered(false);
        QTest::qWait(50);
        QCOMPARE(screen.servers()->count(), 0);

        // A real add through the add-server screen lands at the end.
        AddServerScreen add;
        validated(add);
        await(add.saveTask());
        // A positive answer reloads: two servers stored directly plus the one just saved gives 3,
        // the new one last.
        screen.addServerAnswered(true);
        QTRY_COMPARE_WITH_TIMEOUT(screen.servers()->count(), 3, 5000);
        QCOMPARE(screen.servers()->index(2).data(ServersModel::HostRole).toString(),
                 QStringLiteral("127.0.0.1:%1").arg(m_sim->port()));
    }

    void removalAsksThenRemoves() {
        await(Storage::saveServers(twoServers()));
        await(Storage::setLast(QStringLiteral("100"), 1));
        ServersScreen screen;
        QAbstractItemModelTester tester(screen.servers(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        await(screen.loadTask());

        QSignalSpy asked(&screen, &ServersScreen::removeRequested);
        // removeServer() only asks, passing the id and the host to show; storage keeps both
        // servers.
        screen.removeServer(QStringLiteral("200"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("200"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("chat.vozu.com.br"));
        QCOMPARE(await(Storage::loadServers()).size(), 2); // asking removes nothing

        // removeTask() removes at once, from the model and from storage.
        await(screen.removeTask(QStringLiteral("100")));
        QCOMPARE(screen.servers()->count(), 1);
        QCOMPARE(screen.servers()->index(0).data(ServersModel::ServerIdRole).toString(),
                 QStringLiteral("200"));
        await(screen.removeTask(QStringLiteral("200")));
        QCOMPARE(screen.servers()->count(), 0);
        QVERIFY(await(Storage::loadServers()).isEmpty());
        // The last selection is left alone: the gate finds it gone on the next start.
        QCOMPARE(lastStored(), QStringLiteral("100:1"));
    }

    void openingAnAccountStoresItFirst() {
        await(Storage::saveServers(twoServers()));
        ServersScreen screen;
        await(screen.loadTask());
        QString lastWhenShown;
        // Records the stored selection at the moment the signal fires, proving it was saved before
        // the workspace was asked for.
        connect(&screen, &ServersScreen::workspaceRequested, this, [&] { lastWhenShown = lastStored(); });
        QSignalSpy shown(&screen, &ServersScreen::workspaceRequested);
        await(screen.openAccountTask(QStringLiteral("100"), 2));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(lastWhenShown, QStringLiteral("100:2"));
        // The signal's third and fourth arguments are the server host and the account name.
        QCOMPARE(shown.first().at(2).toString(), QStringLiteral("suporte.qav.com.br"));
        QCOMPARE(shown.first().at(3).toString(), QStringLiteral("Loja Vozu"));

        // The next start goes straight to that workspace.
        const EntryGate::Resolved next = await(EntryGate::resolveDestination(await(Storage::loadServers())));
        QCOMPARE(next.destination, EntryGate::Destination::Workspace);
        QCOMPARE(next.account.name, QStringLiteral("Loja Vozu"));
    }

    // Plain http to another machine carries the token in the clear: the servers list marks it.
    // This machine itself (loopback, a developer's server) is no network.
    void unencryptedAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("unencrypted");
        QTest::newRow("http") << "http://chat.empresa.com.br" << true;
        QTest::newRow("http, local network") << "http://192.168.0.10:3000/" << true;
        // Only "localhost" itself or a name ending in ".localhost" counts as this machine, so this
        // lookalike name is treated as the network.
        QTest::newRow("http, a name that starts like localhost") << "http://localhost.empresa.com" << true;
        QTest::newRow("https") << "https://chat.empresa.com.br" << false;
        // An address without a scheme is taken as https, so it is not flagged.
        QTest::newRow("no scheme, https assumed") << "chat.empresa.com.br" << false;
        QTest::newRow("localhost") << "http://localhost:3000" << false;
        QTest::newRow("a .localhost name") << "http://chat.localhost" << false;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:3000" << false;
        // Any 127.x.x.x address is loopback, not only 127.0.0.1.
        QTest::newRow("127.8.9.10") << "http://127.8.9.10" << false;
        QTest::newRow("::1") << "http://[::1]:3000" << false;
    }
    void unencryptedAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, unencrypted);
        ServersModel model;
        model.setServers({server(QStringLiteral("1"), address, {})});
        // The servers list and the add-server screen apply the same rule to the same address.
        QCOMPARE(model.index(0).data(ServersModel::UnencryptedRole).toBool(), unencrypted);
        AddServerScreen screen;
        screen.setAddress(address);
        QCOMPARE(screen.unencrypted(), unencrypted);
    }

    // Validating an unencrypted address first asks, and sends nothing until the agent agrees;
    // agreed once, the same address is not asked again, another one is.
    void unencryptedAddressIsValidatedOnlyWhenAgreed() {
        AddServerScreen screen;
        QSignalSpy asked(&screen, &AddServerScreen::unencryptedConfirmationNeeded);
        QCOMPARE(screen.unencryptedQuestion(),
                 s("Este servidor não usa conexão segura (https). O token de acesso poderá ser lido por "
                   "terceiros na rede. Conectar mesmo assim?"));
        // Not loopback, yet the connection is refused at once: nothing listens on port 9.
        const QString first = QStringLiteral("http://0.0.0.0:9");
        screen.setAddress(first);
        screen.setToken(SeedData::agentToken());
        // validate() only asks: it emits the question and sends no request, so the screen stays
        // idle.
        screen.validate();
        QCOMPARE(asked.size(), 1);
        QVERIFY(!screen.busy());
        screen.validate();
        QCOMPARE(asked.size(), 2); // not agreed: asked again
        QVERIFY(!screen.busy());

        // Agreeing also starts the validation; no second call is needed.
        screen.confirmUnencrypted();
        QCOMPARE(asked.size(), 2);
        QVERIFY(screen.busy()); // the profile request is on its way
        // The request fails without any server answering; the generous timeout covers a slow
        // refusal.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 20000);
        // The failed connection leaves an error sentence.
        QVERIFY(!screen.error().isEmpty());
        screen.validate();
        QCOMPARE(asked.size(), 2); // the same address, agreed
        QVERIFY(screen.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 20000);

        // A different port is a different address, so the earlier agreement does not cover it and
        // the question comes again.
        screen.setAddress(QStringLiteral("http://0.0.0.0:10"));
        screen.validate();
        QCOMPARE(asked.size(), 3);
        QVERIFY(!screen.busy());
    }

    // A loopback simulator is no network: validated without a question. An address edited to
    // plain http after validating is asked about before it is saved.
    void unencryptedAddressEditedAfterValidationIsAskedBeforeSaving() {
        AddServerScreen screen;
        QSignalSpy asked(&screen, &AddServerScreen::unencryptedConfirmationNeeded);
        // The simulator listens on loopback, so validating it raises no question.
        validated(screen);
        QCOMPARE(asked.size(), 0);
        screen.setAddress(QStringLiteral("http://chat.empresa.com.br"));
        QSignalSpy saved(&screen, &AddServerScreen::saved);
        // The save stops at the question and stores nothing until the agent agrees.
        await(screen.saveTask());
        QCOMPARE(asked.size(), 1);
        QVERIFY(await(Storage::loadServers()).isEmpty());
        // Agreeing resumes the save; saved arrives later, hence the polling compare.
        screen.confirmUnencrypted();
        QTRY_COMPARE(saved.size(), 1);
        const QList<ServerConfig> stored = await(Storage::loadServers());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().url, QStringLiteral("http://chat.empresa.com.br"));
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestServers)
#include "tst_servers.moc"
