// The workspace as the agent sees it: real QML and stores, the seeded simulator behind it.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/Storage.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

namespace {
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> *out) {
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        out->append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, name, out);
}

QCoro::Task<> storeWorkspace(ServerConfig s) {
    QList<ServerConfig> list;
    list.append(s);
    co_await Storage::saveServers(list);
    co_await Storage::setLast(s.id, SeedData::kAdminAccountId);
}
} // namespace

class TestWorkspaceView : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QList<QQuickItem *> all(const QString &name) const {
        QList<QQuickItem *> out;
        collect(m_window->contentItem(), name, &out);
        return out;
    }
    QQuickItem *one(const QString &name) const { return all(name).value(0); }

private Q_SLOTS:
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        AppStartup::prepareRuntime();
        ConversationsScreen::setMaximiseEnabled(false); // the test sets the widths itself
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        ServerConfig s;
        s.id = QStringLiteral("1700000900000");
        s.url = m_sim->baseUrl().toString();
        s.token = SeedData::agentToken();
        s.agentName = QStringLiteral("Ana Souza");
        s.agentId = SeedData::kAgentId;
        s.accounts.append(
            {SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"), QStringLiteral("administrator")});
        await(storeWorkspace(s));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1100, 700);
        m_engine = std::make_unique<QQmlEngine>();
        QVERIFY(AppStartup::createRoot(m_engine.get(), m_window.get()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase() {
        m_window.reset();
        m_engine.reset();
        m_sim.reset();
        m_stores.reset();
    }

    void showsTheSimulatorsConversations() {
        QTRY_VERIFY_WITH_TIMEOUT(!all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        QTRY_VERIFY(one(QStringLiteral("accountTitle")));
        QCOMPARE(one(QStringLiteral("accountTitle"))->property("text").toString(),
                 QStringLiteral("QAV Atendimento"));
        QTRY_COMPARE_WITH_TIMEOUT(one(QStringLiteral("liveText"))->property("text").toString(),
                                  QStringLiteral("ao vivo"), 10000);
    }

    void switchesLayoutAt900() {
        auto *page = one(QStringLiteral("conversationsPage"));
        QVERIFY(page);
        for (const int width : {900, 899, 900}) {
            m_window->resize(width, 700);
            const bool wide = width >= 900;
            QTRY_COMPARE(page->width(), qreal(width));
            QTRY_COMPARE(page->property("wide").toBool(), wide);
            QCOMPARE(bool(one(QStringLiteral("rightPane"))), wide);
            if (wide)
                QVERIFY(one(QStringLiteral("paneEmpty")));
        }
    }
};

QTEST_MAIN(TestWorkspaceView)
#include "tst_workspaceview.moc"
