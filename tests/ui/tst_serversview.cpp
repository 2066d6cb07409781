// The server screens as the agent works them: real QML, real stores, the simulator behind the
// add-server screen, gestures sent to the window.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/addserver/AddServerScreen.h"
#include "screens/servers/ServersScreen.h"
#include "services/AppServices.h"
#include "services/Storage.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Imports the statically linked QML modules that AppStartup::createRoot loads into the window.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

namespace {
// Builds a stored server with one account holding the "agent" role and a fixed token; id, URL and
// account are chosen per test.
ServerConfig server(const QString &id, const QString &url, const QString &account, qint64 accountId) {
    ServerConfig s;
    s.id = id;
    s.url = url;
    s.token = QStringLiteral("tok");
    s.agentName = QStringLiteral("Ana Souza");
    s.accounts.append({accountId, account, QStringLiteral("agent")});
    return s;
}
} // namespace

class TestServersView : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    // Declared after m_stores and torn down in cleanup() after the window is closed, so the QML
    // objects go before their engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QList<QQuickItem *> all(const QString &name) const {
        return TestSupport::visibleItems(m_window->contentItem(), name);
    }
    QQuickItem *one(const QString &name) const {
        const QList<QQuickItem *> found = all(name);
        // Returns the first visible match or nullptr, so tests can poll for an item to appear or
        // disappear.
        return found.isEmpty() ? nullptr : found.first();
    }
    void click(QQuickItem *item) {
        QVERIFY(item);
        // The stack takes no input while a screen slides in or out.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(TestSupport::clickWhenStill(m_window.get(), item));
    }
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    // Awaits Storage directly, so it reports what was persisted rather than what the list shows.
    int storedCount() { return int(await(Storage::loadServers()).size()); }

    // A fresh window and engine on each call, so the root is built anew and reloads servers from
    // storage; clicks wait until the window is exposed.
    void show() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(900, 700);
        m_engine = std::make_unique<QQmlEngine>();
        QVERIFY(AppStartup::createRoot(m_engine.get(), m_window.get()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    void initTestCase() {
        // Built once for the whole run and before prepareRuntime.
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
    }
    // Resets preferences and secure entries, then saves two servers before show() so the servers
    // screen loads exactly these; ids 100 and 200 carry accounts 1 and 2.
    void init() {
        m_stores->resetPreferences();
        m_stores->secure->entries.clear();
        QList<ServerConfig> two;
        two.append(server(QStringLiteral("100"), QStringLiteral("https://suporte.qav.com.br"),
                          QStringLiteral("QAV Atendimento"), 1));
        two.append(server(QStringLiteral("200"), QStringLiteral("https://chat.vozu.com.br"),
                          QStringLiteral("Loja Vozu"), 2));
        await(Storage::saveServers(two));
        show();
        QTRY_COMPARE_WITH_TIMEOUT(all(QStringLiteral("serverCard")).size(), 2, 5000);
    }
    // The window is closed before the engine is reset.
    void cleanup() {
        TestSupport::closeWindow(m_window);
        m_engine.reset();
    }
    void cleanupTestCase() { m_stores.reset(); }

    void removalDialogOnlyConfirmedRemoves() {
        QVERIFY(one(QStringLiteral("addServerFab")));
        // Escape, then "Cancelar": nothing goes.
        for (const QString &dismiss : {QStringLiteral("escape"), QStringLiteral("cancelRemoveButton")}) {
            // value(1) is the second card's remove button, that of server 200.
            click(all(QStringLiteral("removeServerButton")).value(1));
            QTRY_VERIFY(one(QStringLiteral("confirmRemoveButton")));
            if (dismiss == QLatin1String("escape"))
                QTest::keyClick(m_window.get(), Qt::Key_Escape);
            else
                click(one(dismiss));
            // Both dismissals must close the dialog yet leave two servers stored and two cards
            // shown.
            QTRY_VERIFY(!one(QStringLiteral("confirmRemoveButton")));
            QCOMPARE(storedCount(), 2);
            QCOMPARE(all(QStringLiteral("serverCard")).size(), 2);
        }
        // The dialog stays on the servers screen; Escape did not pop anything.
        QCOMPARE(stack()->property("depth").toInt(), 1);

        // Removing server 200 for real leaves server 100 as the only stored entry.
        click(all(QStringLiteral("removeServerButton")).value(1));
        QTRY_VERIFY(one(QStringLiteral("confirmRemoveButton")));
        click(one(QStringLiteral("confirmRemoveButton")));
        QTRY_COMPARE(all(QStringLiteral("serverCard")).size(), 1);
        QCOMPARE(await(Storage::loadServers()).first().id, QStringLiteral("100"));

        // The last one: the empty state replaces the list and the floating button.
        click(one(QStringLiteral("removeServerButton")));
        QTRY_VERIFY(one(QStringLiteral("confirmRemoveButton")));
        click(one(QStringLiteral("confirmRemoveButton")));
        QTRY_VERIFY(one(QStringLiteral("emptyState")));
        QVERIFY(!one(QStringLiteral("addServerFab")));
        QVERIFY(one(QStringLiteral("addServerButton")));
        QCOMPARE(storedCount(), 0);
    }

    void openingAnAccountShowsItsWorkspace() {
        const QList<QQuickItem *> lines = all(QStringLiteral("accountLine"));
        QCOMPARE(lines.size(), 2);
        // The second account line opens account 2 on server 200, pushing the workspace as depth 2.
        click(lines.at(1));
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        auto *top = stack()->property("currentItem").value<QQuickItem *>();
        QCOMPARE(top->objectName(), QStringLiteral("conversationsPage"));
        QCOMPARE(top->property("accountName").toString(), QStringLiteral("Loja Vozu"));
        QCOMPARE(top->property("serverHost").toString(), QStringLiteral("chat.vozu.com.br"));
        // The last opened account is remembered as server id and account id joined by a colon,
        // here "200:2".
        QCOMPARE(Storage::preferences()->value(Storage::kLast).toString(), QStringLiteral("200:2"));
        // Back returns to the servers screen.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QCOMPARE(all(QStringLiteral("serverCard")).size(), 2);
    }

    // Plain http to another machine: the servers list marks it, and validating asks first;
    // "Cancelar" sends nothing, "Conectar mesmo assim" goes on.
    void unencryptedServerIsMarkedAndAskedAbout() {
        // Both servers from init() use https, so no card is marked yet.
        QCOMPARE(all(QStringLiteral("unencryptedMark")).size(), 0);
        QList<ServerConfig> stored = await(Storage::loadServers());
        stored.append(server(QStringLiteral("300"), QStringLiteral("http://chat.interno.com.br"),
                             QStringLiteral("Interno"), 3));
        await(Storage::saveServers(stored));
        // The window is rebuilt so the servers screen reloads the list with the third, plain-http
        // server.
        cleanup();
        show();
        QTRY_COMPARE_WITH_TIMEOUT(all(QStringLiteral("serverCard")).size(), 3, 5000);
        const QList<QQuickItem *> marks = all(QStringLiteral("unencryptedMark"));
        QCOMPARE(marks.size(), 1);
        // The third card holds the only mark, which assumes cards follow stored order.
        QVERIFY(all(QStringLiteral("serverCard")).at(2)->isAncestorOf(marks.first()));

        click(one(QStringLiteral("addServerFab")));
        QTRY_VERIFY(one(QStringLiteral("addServerPage")));
        auto *screen = one(QStringLiteral("addServerPage"))->findChild<AddServerScreen *>();
        QVERIFY(screen);
        // Not this machine, and nothing listens there: a confirmed try fails at once.
        screen->setAddress(QStringLiteral("http://0.0.0.0:9"));
        screen->setToken(QStringLiteral("tok"));
        click(one(QStringLiteral("validateButton")));
        QTRY_VERIFY(one(QStringLiteral("confirmUnencryptedButton")));
        click(one(QStringLiteral("cancelUnencryptedButton")));
        QTRY_VERIFY(!one(QStringLiteral("confirmUnencryptedButton")));
        // Cancelling sends nothing: the screen never goes busy and no error is shown.
        QVERIFY(!screen->busy());
        QVERIFY(!one(QStringLiteral("errorBox")));

        click(one(QStringLiteral("validateButton")));
        QTRY_VERIFY(one(QStringLiteral("confirmUnencryptedButton")));
        click(one(QStringLiteral("confirmUnencryptedButton")));
        // Confirming goes on to connect; the error box may take up to 20 seconds to appear.
        QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("errorBox")), 20000);
        QVERIFY(!one(QStringLiteral("confirmUnencryptedButton")));
    }

    void addingAServer() {
        // The simulator lives until this test returns, so the validation below reaches a running
        // server.
        ChatwootSim sim;
        SeedData::seed(sim.state());
        QVERIFY(sim.start());

        // Back without saving: nothing reloads, nothing added.
        click(one(QStringLiteral("addServerFab")));
        QTRY_VERIFY(one(QStringLiteral("addServerPage")));
        click(one(QStringLiteral("backButton")));
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QCOMPARE(all(QStringLiteral("serverCard")).size(), 2);

        click(one(QStringLiteral("addServerFab")));
        QTRY_VERIFY(one(QStringLiteral("addServerPage")));
        // No save button until a validation succeeds.
        QVERIFY(!one(QStringLiteral("saveButton")));
        auto *screen = one(QStringLiteral("addServerPage"))->findChild<AddServerScreen *>();
        QVERIFY(screen);
        screen->setAddress(sim.baseUrl().toString());
        screen->setToken(SeedData::agentToken());
        click(one(QStringLiteral("validateButton")));
        // A successful validation against the seeded simulator shows the profile card and enables
        // saving.
        QTRY_VERIFY(one(QStringLiteral("saveButton")));
        QVERIFY(one(QStringLiteral("profileCard")));
        QVERIFY(!one(QStringLiteral("errorBox")));
        click(one(QStringLiteral("saveButton")));
        // Saving pops back to the list, which now holds the third server both on screen and in
        // storage.
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_COMPARE(all(QStringLiteral("serverCard")).size(), 3);
        QCOMPARE(storedCount(), 3);
    }

    // A first start from the run command: nothing stored, the demo server suggested. The
    // add-server screen opens by itself, filled in; validating and saving is all it takes.
    void newcomerFindsTheSuggestedServerFilledIn() {
        ChatwootSim sim;
        SeedData::seed(sim.state());
        QVERIFY(sim.start());
        // Tears down the window init() built and clears the secure entries before a new root is
        // built; the empty state asserted below shows no server is listed after this.
        TestSupport::closeWindow(m_window);
        m_engine.reset();
        m_stores->secure->entries.clear();

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(900, 700);
        m_engine = std::make_unique<QQmlEngine>();
        // The suggested server and token go into the services' config, and the services are
        // installed before createRoot so the root sees them.
        AppServices::Config config;
        config.suggestedServerUrl = sim.baseUrl().toString();
        config.suggestedServerToken = SeedData::agentToken();
        auto *services = new AppServices(config, m_engine.get());
        services->install(m_engine.get());
        QVERIFY(AppStartup::createRoot(m_engine.get(), m_window.get()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // With nothing listed, the add-server screen opens on its own.
        QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("addServerPage")), 5000);
        // Offered once: back, and a reload of the empty list, leave the agent on the list.
        click(one(QStringLiteral("backButton")));
        QTRY_VERIFY(one(QStringLiteral("emptyState")));
        QTRY_VERIFY(!one(QStringLiteral("addServerPage")));
        auto *servers = one(QStringLiteral("serversPage"))->findChild<ServersScreen *>();
        QVERIFY(servers);
        // Waits for the list's reload to finish before checking that the add-server screen did not
        // open a second time.
        await(servers->loadTask());
        QCOMPARE(stack()->property("depth").toInt(), 1);
        QVERIFY(!one(QStringLiteral("addServerPage")));

        // On the empty state the plain add button replaces the floating one, and the screen it
        // opens comes prefilled with the suggestion.
        click(one(QStringLiteral("addServerButton")));
        QTRY_VERIFY(one(QStringLiteral("addServerPage")));
        auto *screen = one(QStringLiteral("addServerPage"))->findChild<AddServerScreen *>();
        QVERIFY(screen);
        QCOMPARE(screen->address(), sim.baseUrl().toString());
        QCOMPARE(screen->token(), SeedData::agentToken());
        click(one(QStringLiteral("validateButton")));
        QTRY_VERIFY(one(QStringLiteral("saveButton")));
        click(one(QStringLiteral("saveButton")));
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_COMPARE(all(QStringLiteral("serverCard")).size(), 1);
        // The single saved server carries the simulator's address.
        QCOMPARE(await(Storage::loadServers()).first().url, sim.baseUrl().toString());
    }
};

// QTEST_MAIN builds the application and runs the private slots; the moc include is needed for the
// Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestServersView)
#include "tst_serversview.moc"
