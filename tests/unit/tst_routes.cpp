// The route table: what the workspace menu lists for whom and under which search, and which page
// each route opens with which properties.
#include "core/Icons.h"
#include "core/Navigator.h"
#include "core/Routes.h"

#include <QFile>
#include <QtTest>

// Checks the route table through Routes and Navigator: menu sections by role and query, the page
// each route maps to, and which routes admit a non-administrator.
class TestRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows show that an empty or blank query lists the whole menu for the role, and that the
    // administrator alone gets the management section between the other two.
    void menuSearch_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown"); // "SECTION:Title,Title;SECTION:..."
        const QString agentSees = QStringLiteral("ATENDIMENTO:Conversas,Contatos;"
                                                 "CONTA:Ajustes,Trocar conta,Trocar servidor");
        QTest::newRow("empty, administrator")
            << true << QString()
            << QStringLiteral("ATENDIMENTO:Conversas,Contatos;"
                              "GESTÃO:Marcadores,Filas,Agentes,Inboxes,Respostas;"
                              "CONTA:Ajustes,Trocar conta,Trocar servidor");
        QTest::newRow("empty, agent") << false << QString() << agentSees;
        // A query of blanks behaves like no query, so it is trimmed before matching.
        QTest::newRow("blanks only") << false << QStringLiteral("   ") << agentSees;
        // "  SERV " finds "Trocar servidor": trimmed, then matched as a case-insensitive part of a
        // title.
        QTest::newRow("trimmed, any case")
            << true << QStringLiteral("  SERV ") << QStringLiteral("CONTA:Trocar servidor");
        QTest::newRow("part of a title")
            << false << QStringLiteral("versa") << QStringLiteral("ATENDIMENTO:Conversas");
        // A query matching only a section title yields nothing: entry titles alone are searched,
        // and a section with no matching entry is left out.
        QTest::newRow("a section title is not searched")
            << true << QStringLiteral("atendimento") << QString();
        QTest::newRow("nor is the management section") << true << QStringLiteral("gestão") << QString();
        // "conta" hits entries in two sections; each section keeps only its matching entries, in
        // menu order.
        QTest::newRow("across sections")
            << false << QStringLiteral("conta") << QStringLiteral("ATENDIMENTO:Contatos;CONTA:Trocar conta");
        QTest::newRow("an administration entry, administrator")
            << true << QStringLiteral("fil") << QStringLiteral("GESTÃO:Filas");
        // The management entries are not searchable by an agent, so the result is empty.
        QTest::newRow("an administration entry is not there for an agent")
            << false << QStringLiteral("fil") << QString();
        QTest::newRow("no match") << true << QStringLiteral("xyz") << QString();
    }
    // Flattens menuSections() into the encoded form; an empty section list joins to an empty
    // string, which equals the null expected value.
    void menuSearch() {
        QFETCH(bool, admin);
        QFETCH(QString, query);
        QFETCH(QString, shown);
        QStringList sections;
        // Each section is a map with a title and a list of entry maps, each with its own title.
        for (const QVariant &v : Routes::menuSections(admin, query)) {
            const QVariantMap section = v.toMap();
            QStringList titles;
            for (const QVariant &e : section.value(QStringLiteral("entries")).toList())
                titles.append(e.toMap().value(QStringLiteral("title")).toString());
            sections.append(section.value(QStringLiteral("title")).toString() + QLatin1Char(':') +
                            titles.join(QLatin1Char(',')));
        }
        QCOMPARE(sections.join(QLatin1Char(';')), shown);
    }

    // A menu entry names its route and the address of an icon the app ships.
    void menuEntriesNameTheirRouteAndIcon() {
        // Administrator with no query, so every menu entry is visited.
        for (const QVariant &s : Routes::menuSections(true, QString())) {
            for (const QVariant &v : s.toMap().value(QStringLiteral("entries")).toList()) {
                const QVariantMap e = v.toMap();
                const QString id = e.value(QStringLiteral("route")).toString();
                QVERIFY2(Routes::find(id), qPrintable(id));
                const QUrl icon = e.value(QStringLiteral("icon")).toUrl();
                // The icon URL's path with a ':' prefix is a Qt resource path, so the check holds
                // only if the icon is compiled into the app's resources.
                QVERIFY2(QFile::exists(QLatin1Char(':') + icon.path()), qPrintable(icon.toString()));
            }
        }
    }

    // The page is relative to the QML module's resource root, and an empty page means pageOf()
    // must return an invalid URL.
    void pages_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");  // empty: nothing to push
        QTest::addColumn<QString>("title"); // the title the page is given, if any
        const QString unavailable = QStringLiteral("screens/unavailable/UnavailablePage.qml");
        QTest::newRow("gate") << "gate"
                              << "core/Gate.qml" << QString();
        QTest::newRow("servers") << "servers"
                                 << "screens/servers/ServersPage.qml" << QString();
        QTest::newRow("add server") << "addServer"
                                    << "screens/addserver/AddServerPage.qml" << QString();
        QTest::newRow("workspace") << "workspace"
                                   << "screens/workspace/ConversationsPage.qml" << QString();
        QTest::newRow("conversation") << "conversation"
                                      << "screens/workspace/ConversationPane.qml" << QString();
        QTest::newRow("contacts") << "contacts"
                                  << "screens/contacts/ContactsPage.qml" << QString();
        QTest::newRow("labels") << "labels"
                                << "screens/labels/LabelsPage.qml" << QString();
        QTest::newRow("teams") << "teams"
                               << "screens/teams/TeamsPage.qml" << QString();
        QTest::newRow("agents") << "agents"
                                << "screens/agents/AgentsPage.qml" << QString();
        QTest::newRow("an agent's or a label's conversations")
            << "conversationsOf"
            << "screens/conversationsof/ConversationsOfPage.qml" << QString();
        QTest::newRow("inboxes") << "inboxes"
                                 << "screens/inboxes/InboxesPage.qml" << QString();
        QTest::newRow("canned") << "canned"
                                << "screens/canned/CannedPage.qml" << QString();
        QTest::newRow("settings, not in this version") << "settings" << unavailable << "Ajustes";
        // These routes are handled as actions, so no page URL exists for them.
        QTest::newRow("conversations is an action") << "conversations" << QString() << QString();
        QTest::newRow("switch account is an action") << "switchAccount" << QString() << QString();
        QTest::newRow("switch server is an action") << "switchServer" << QString() << QString();
        QTest::newRow("unknown") << "nowhere" << QString() << QString();
    }
    void pages() {
        QFETCH(QString, route);
        QFETCH(QString, page);
        QFETCH(QString, title);
        const QUrl url = Routes::pageOf(route);
        // A route without a page is checked for an invalid URL and nothing else.
        if (page.isEmpty()) {
            QVERIFY(!url.isValid());
            return;
        }
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/qt/qml/QavVozu/") + page));
        // The mapped QML file must really be in the resources, not merely have the expected name.
        QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
        // The caller's parameters pass through; a stand-in page learns whose place it takes, and
        // only that (it has no property for the missing screen's parameters).
        const QVariantMap params{{QStringLiteral("conversationId"), 12}};
        // For "settings", {conversationId: 12} becomes {title: "Ajustes"}; for a real page the
        // parameters come back unchanged.
        const QVariantMap expected = title.isEmpty() ? params : QVariantMap{{QStringLiteral("title"), title}};
        QCOMPARE(Routes::propertiesOf(route, params), expected);
    }

    // An administrators' screen opens only from an administrator's workspace: the menu leaves its
    // entry out for others, and an open asked for anyway (a stale binding, a shortcut) is refused.
    void administratorsRoutesRefuseOthers_data() {
        QTest::addColumn<QString>("route");
        // An invalid value means the params get no workspace entry at all.
        QTest::addColumn<QVariant>("isAdmin"); // the workspace's; invalid: no workspace given
        QTest::addColumn<bool>("opens");
        QTest::newRow("canned, administrator") << "canned" << QVariant(true) << true;
        QTest::newRow("canned, agent") << "canned" << QVariant(false) << false;
        QTest::newRow("canned, no workspace") << "canned" << QVariant() << false;
        QTest::newRow("labels, agent") << "labels" << QVariant(false) << false;
        QTest::newRow("agents, agent") << "agents" << QVariant(false) << false;
        QTest::newRow("conversations of, agent") << "conversationsOf" << QVariant(false) << false;
        // Settings is not an administrators' route, so an agent is admitted.
        QTest::newRow("settings, agent") << "settings" << QVariant(false) << true;
        // A route outside the workspace opens even when no workspace is given.
        QTest::newRow("servers, no workspace") << "servers" << QVariant() << true;
    }
    void administratorsRoutesRefuseOthers() {
        QFETCH(QString, route);
        QFETCH(QVariant, isAdmin);
        QFETCH(bool, opens);
        // Only the dynamic isAdmin property differs between rows, so admits() reads the role from
        // the object passed under "workspace".
        QObject workspace;
        QVariantMap params;
        if (isAdmin.isValid()) {
            workspace.setProperty("isAdmin", isAdmin);
            // Passed as a QObject pointer wrapped in a QVariant.
            params.insert(QStringLiteral("workspace"), QVariant::fromValue(&workspace));
        }
        QCOMPARE(Routes::admits(route, params), opens);
        QSignalSpy pushed(Navigator::instance(), &Navigator::pushRequested);
        QSignalSpy replaced(Navigator::instance(), &Navigator::replaceAllRequested);
        // open() returns whether it admitted the route, and a refused open emits no pushRequested.
        QCOMPARE(Navigator::instance()->open(route, params), opens);
        QCOMPARE(pushed.size(), opens ? 1 : 0);
        // replaceAll() applies the same rule, counted through replaceAllRequested.
        QCOMPARE(Navigator::instance()->replaceAll(route, params), opens);
        QCOMPARE(replaced.size(), opens ? 1 : 0);
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestRoutes)
#include "tst_routes.moc"
