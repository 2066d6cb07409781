#include "models/JsonRead.h"
#include "models/ServerConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

class TestModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("cable");
        QTest::newRow("no scheme, one slash")
            << QStringLiteral("  chat.example.com/ ") << QStringLiteral("https://chat.example.com")
            << QStringLiteral("chat.example.com") << QStringLiteral("wss://chat.example.com/cable");
        QTest::newRow("http, port, two slashes")
            << QStringLiteral("http://10.0.0.5:3000//") << QStringLiteral("http://10.0.0.5:3000/")
            << QStringLiteral("10.0.0.5:3000") << QStringLiteral("ws://10.0.0.5:3000//cable");
        QTest::newRow("https with path")
            << QStringLiteral("https://suporte.qav.com.br/chat")
            << QStringLiteral("https://suporte.qav.com.br/chat") << QStringLiteral("suporte.qav.com.br")
            << QStringLiteral("wss://suporte.qav.com.br/chat/cable");
        // "http" is compared case-sensitively, so an upper-case scheme gets another in front.
        QTest::newRow("upper-case scheme")
            << QStringLiteral("HTTPS://x.com") << QStringLiteral("https://HTTPS://x.com")
            << QStringLiteral("HTTPS:") << QStringLiteral("wss://HTTPS://x.com/cable");
    }
    void addresses() {
        QFETCH(QString, url);
        ServerConfig s;
        s.url = url;
        QTEST(s.baseUrl(), "base");
        QTEST(s.host(), "host");
        QTEST(s.cableUrl(), "cable");
    }

    void readsStoredServer() {
        const ServerConfig s = ServerConfig::fromJson(obj(
            R"({"id":1700000000000,"url":"x.com","token":"t","pubsubToken":null,"accounts":[{"id":7},{"id":8,"name":"Vendas","role":"administrator"}]})"));
        QCOMPARE(s.id, QStringLiteral("1700000000000"));
        QCOMPARE(s.agentId, 0);
        QCOMPARE(s.pubsubToken, QString());
        QCOMPARE(s.agentName, QString());
        QCOMPARE(s.accounts.size(), 2);
        QCOMPARE(s.accounts[0].name, QStringLiteral("Conta 7"));
        QCOMPARE(s.accounts[0].role, QString());
        QCOMPARE(s.accounts[1].role, QStringLiteral("administrator"));
        QVERIFY(ServerConfig::fromJson(obj(R"({"id":"1","accounts":null})")).accounts.isEmpty());
    }

    void rejectsWrongTypes_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("agentId string") << QStringLiteral(R"({"agentId":"3"})");
        QTest::newRow("agentId fraction") << QStringLiteral(R"({"agentId":3.5})");
        QTest::newRow("accounts string") << QStringLiteral(R"({"accounts":"x"})");
        QTest::newRow("account not object") << QStringLiteral(R"({"accounts":[3]})");
        QTest::newRow("account id null") << QStringLiteral(R"({"accounts":[{"id":null}]})");
    }
    void rejectsWrongTypes() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, ServerConfig::fromJson(obj(json.toUtf8().constData())));
    }

    void writesMembersInStoredOrder() {
        ServerConfig s;
        s.id = QStringLiteral("1");
        s.url = QStringLiteral("x.com");
        s.token = QStringLiteral("t\"q");
        s.agentId = 9;
        s.pubsubToken = QStringLiteral("p");
        s.agentName = QStringLiteral("Ana Souza");
        s.agentEmail = QStringLiteral("ana@x.com");
        s.accounts = {{2, QStringLiteral("Suporte"), QString()}};
        const QByteArray expected =
            "{\"id\":\"1\",\"url\":\"x.com\",\"token\":\"t\\\"q\",\"agentId\":9,"
            "\"pubsubToken\":\"p\",\"agentName\":\"Ana Souza\",\"agentEmail\":\"ana@x.com\","
            "\"accounts\":[{\"id\":2,\"name\":\"Suporte\",\"role\":\"\"}]}";
        QCOMPARE(s.toJson().toJson(), expected);
        QCOMPARE(ServerConfig::fromJson(QJsonDocument::fromJson(s.toJson().toJson()).object()), s);
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
