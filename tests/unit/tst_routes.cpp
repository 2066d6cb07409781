// The route table: what the workspace menu lists for whom and under which search, and which page
// each route opens with which properties.
#include "core/Icons.h"
#include "core/Routes.h"

#include <QFile>
#include <QtTest>

class TestRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QTest::newRow("blanks only") << false << QStringLiteral("   ") << agentSees;
        QTest::newRow("trimmed, any case")
            << true << QStringLiteral("  SERV ") << QStringLiteral("CONTA:Trocar servidor");
        QTest::newRow("part of a title")
            << false << QStringLiteral("versa") << QStringLiteral("ATENDIMENTO:Conversas");
        QTest::newRow("a section title is not searched")
            << true << QStringLiteral("atendimento") << QString();
        QTest::newRow("nor is the management section") << true << QStringLiteral("gestão") << QString();
        QTest::newRow("across sections")
            << false << QStringLiteral("conta") << QStringLiteral("ATENDIMENTO:Contatos;CONTA:Trocar conta");
        QTest::newRow("an administration entry, administrator")
            << true << QStringLiteral("fil") << QStringLiteral("GESTÃO:Filas");
        QTest::newRow("an administration entry is not there for an agent")
            << false << QStringLiteral("fil") << QString();
        QTest::newRow("no match") << true << QStringLiteral("xyz") << QString();
    }
    void menuSearch() {
        QFETCH(bool, admin);
        QFETCH(QString, query);
        QFETCH(QString, shown);
        QStringList sections;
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
        for (const QVariant &s : Routes::menuSections(true, QString())) {
            for (const QVariant &v : s.toMap().value(QStringLiteral("entries")).toList()) {
                const QVariantMap e = v.toMap();
                const QString id = e.value(QStringLiteral("route")).toString();
                QVERIFY2(Routes::find(id), qPrintable(id));
                const QUrl icon = e.value(QStringLiteral("icon")).toUrl();
                QVERIFY2(QFile::exists(QLatin1Char(':') + icon.path()), qPrintable(icon.toString()));
            }
        }
    }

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
        QTest::newRow("contacts, not in this version") << "contacts" << unavailable << "Contatos";
        QTest::newRow("labels, not in this version") << "labels" << unavailable << "Marcadores";
        QTest::newRow("teams, not in this version") << "teams" << unavailable << "Filas";
        QTest::newRow("agents, not in this version") << "agents" << unavailable << "Agentes";
        QTest::newRow("inboxes, not in this version") << "inboxes" << unavailable << "Inboxes";
        QTest::newRow("canned, not in this version") << "canned" << unavailable << "Respostas";
        QTest::newRow("settings, not in this version") << "settings" << unavailable << "Ajustes";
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
        if (page.isEmpty()) {
            QVERIFY(!url.isValid());
            return;
        }
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/qt/qml/QavVozu/") + page));
        QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
        // The caller's parameters pass through; a stand-in page also learns whose place it takes.
        const QVariantMap params{{QStringLiteral("conversationId"), 12}};
        QVariantMap expected = params;
        if (!title.isEmpty())
            expected.insert(QStringLiteral("title"), title);
        QCOMPARE(Routes::propertiesOf(route, params), expected);
    }
};

QTEST_GUILESS_MAIN(TestRoutes)
#include "tst_routes.moc"
