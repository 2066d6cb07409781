// Escape over each kind of popup in a window of a real X server, with a window manager and
// assistive technology on, as the agent's desktop has them: the workspace is pushed over the
// servers list, and Escape closes only what is on top of it.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/AppServices.h"
#include "services/Storage.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

class TestEscapeX11 : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;
    ServerConfig m_server;

    QQuickItem *one(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name).value(0);
    }
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *page() const { return one(QStringLiteral("conversationsPage")); }
    // A LazyPopup of the workspace page.
    QObject *lazy(const QString &name) const {
        QQuickItem *p = page();
        if (!p)
            return nullptr;
        // The popup it makes may carry the same name.
        for (QObject *o : p->findChildren<QObject *>(name))
            if (o->property("instance").isValid())
                return o;
        return nullptr;
    }
    // Whether the LazyPopup's popup exists (open or closing); the page is there.
    bool exists(const QString &name) const {
        QObject *l = lazy(name);
        return l && l->property("instance").value<QObject *>();
    }
    // The popup a LazyPopup has made, while it is open.
    QObject *made(const QString &name) const {
        QObject *l = lazy(name);
        auto *popup = l ? l->property("instance").value<QObject *>() : nullptr;
        return popup && popup->property("opened").toBool() ? popup : nullptr;
    }
    // The window's shown tooltip, as its overlay holds it (the shared tooltip belongs to the
    // engine, not the window).
    QObject *tooltip() const {
        for (QQuickItem *layer : m_app.window->contentItem()->childItems())
            if (layer->inherits("QQuickOverlay"))
                for (QQuickItem *item : layer->childItems())
                    if (QObject *popup = item->parent();
                        popup && popup->inherits("QQuickToolTip") && popup->property("opened").toBool())
                        return popup;
        return nullptr;
    }
    QPoint centre(QQuickItem *item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem *item) {
        QVERIFY(item);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(TestSupport::clickWhenStill(m_app.window.get(), item));
    }
    // Escape as the X server sends it to the focused window.
    void escape() { QTest::keyClick(m_app.window.get(), Qt::Key_Escape); }
    // The workspace pushed over the servers list, as the agent opens an account, and settled.
    void openWorkspace() {
        if (depth() < 2) {
            QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("serversPage")), 10000);
            Navigator::instance()->open(QStringLiteral("workspace"),
                                        {{QStringLiteral("serverId"), m_server.id},
                                         {QStringLiteral("accountId"), double(m_server.accounts.first().id)},
                                         {QStringLiteral("serverHost"), m_app.sim->baseUrl().authority()},
                                         {QStringLiteral("accountName"), m_server.accounts.first().name}});
        }
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("moreButton")), 10000);
        QTRY_VERIFY(QGuiApplication::focusWindow() == m_app.window.get());
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        AppStartup::prepareRuntime();
        QVERIFY(m_app.start());
        // A stored server and no account opened last: the app starts on the servers list.
        m_server = TestSupport::seededServer(m_app.sim->baseUrl());
        await(Storage::saveServers({m_server}));
        QVERIFY(m_app.show());
        m_app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_app.window.get()));
    }
    void cleanupTestCase() { m_app.close(); }

    // Escape closes the menu, dialog or sheet on top and nothing under it; a second Escape,
    // with nothing open, takes the workspace back to the servers list.
    void escapeClosesThePopupAlone_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("popup");
        QTest::newRow("Mais menu") << "moreButton"
                                   << "moreMenu";
        QTest::newRow("Filtrar status menu") << "statusButton"
                                             << "statusMenu";
        QTest::newRow("account menu dialog") << "menuButton"
                                             << "workspaceMenu";
        QTest::newRow("availability sheet") << ""
                                            << "availabilitySheet";
    }
    void escapeClosesThePopupAlone() {
        QFETCH(QString, button);
        QFETCH(QString, popup);
        openWorkspace();
        if (button.isEmpty())
            QVERIFY(QMetaObject::invokeMethod(lazy(popup), "open"));
        else
            click(one(button));
        QTRY_VERIFY(made(popup));

        escape();
        QTRY_VERIFY(!exists(popup));
        QTest::qWait(300); // a pop would be on its way by now
        QCOMPARE(depth(), 2);
        QVERIFY(page());

        escape();
        QTRY_COMPARE(depth(), 1);
    }

    // A tooltip is no layer of its own: with one showing, Escape does what it does without it,
    // here over a menu opened with the mouse resting on its button.
    void escapeOverATooltip_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("over the workspace") << false;
        QTest::newRow("over the Mais menu") << true;
    }
    void escapeOverATooltip() {
        QFETCH(bool, menu);
        openWorkspace();
        QQuickItem *button = one(QStringLiteral("moreButton"));
        QVERIFY(button);
        if (menu) {
            click(button);
            QTRY_VERIFY(made(QStringLiteral("moreMenu")));
        }
        QTest::mouseMove(m_app.window.get(), centre(button) + QPoint(1, 1));
        QTRY_VERIFY(tooltip());

        escape();
        if (menu) {
            QTRY_VERIFY(!exists(QStringLiteral("moreMenu")));
            QTest::qWait(300);
            QCOMPARE(depth(), 2);
            escape();
        }
        QTRY_COMPARE(depth(), 1);
        QTest::mouseMove(m_app.window.get(), QPoint(5, m_app.window->height() - 5));
    }
};

QTEST_MAIN(TestEscapeX11)
#include "tst_escapex11.moc"
