/*
 * Checks the server record model and the JSON integer readers it relies on, using Qt Test's
 * data-driven rows: each *_data slot declares columns and rows, and the slot of the same name runs
 * once per row. ServerConfig is exercised three ways. It derives addresses from a typed URL, reads
 * a stored record (throwing JsonFormatError on wrong types), and writes the record back in a fixed
 * member order that reads back equal. The json readers are run on shared inputs in two modes:
 * lenient ones that fall back to a default, and a strict one that throws. Two helpers turn
 * literals into a JSON object or a single member value.
 */
#include "models/JsonRead.h"
#include "models/ServerConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Malformed text gives a null document, whose object() is empty, so a typo in a literal shows up
// as missing members rather than as a parse error.
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
// The member "v" of {"v": json}; undefined when json is empty.
QJsonValue member(const QByteArray &json) {
    const QByteArray doc = json.isEmpty() ? QByteArray("{}") : "{\"v\":" + json + "}";
    return QJsonDocument::fromJson(doc).object().value(QLatin1String("v"));
}
} // namespace

class TestModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a URL as typed and the three addresses derived from it. Padding is trimmed, a
    // trailing slash is dropped and https is added when no scheme is given. The host is what lies
    // between "//" and the next slash, and the cable address is the base with http turned into ws
    // (https into wss) plus "/cable".
    void addresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("cable");
        QTest::newRow("no scheme, one slash")
            << QStringLiteral("  chat.example.com/ ") << QStringLiteral("https://chat.example.com")
            << QStringLiteral("chat.example.com") << QStringLiteral("wss://chat.example.com/cable");
        // Only one of the two trailing slashes is removed, so the leftover slash carries into the
        // cable address as "//cable".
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
        // QTEST compares a value with the current row's column of that name, so the expected
        // addresses need no QFETCH.
        ServerConfig s;
        s.url = url;
        QTEST(s.baseUrl(), "base");
        QTEST(s.host(), "host");
        QTEST(s.cableUrl(), "cable");
    }

    void readsStoredServer() {
        // The numeric id is read as its decimal text, a null pubsubToken and missing agent fields
        // become empty or zero, and accounts keep their stored order.
        const ServerConfig s = ServerConfig::fromJson(obj(
            R"({"id":1700000000000,"url":"x.com","token":"t","pubsubToken":null,"accounts":[{"id":7},{"id":8,"name":"Vendas","role":"administrator"}]})"));
        QCOMPARE(s.id, QStringLiteral("1700000000000"));
        QCOMPARE(s.agentId, 0);
        QCOMPARE(s.pubsubToken, QString());
        QCOMPARE(s.agentName, QString());
        QCOMPARE(s.accounts.size(), 2);
        // An account stored without a name is given one built from its id, while a missing role
        // stays empty.
        QCOMPARE(s.accounts[0].name, QStringLiteral("Conta 7"));
        QCOMPARE(s.accounts[0].role, QString());
        QCOMPARE(s.accounts[1].role, QStringLiteral("administrator"));
        // A null accounts member reads as an empty list, unlike a string in that place, which
        // throws in rejectsWrongTypes.
        QVERIFY(ServerConfig::fromJson(obj(R"({"id":"1","accounts":null})")).accounts.isEmpty());
    }

    // Each row puts one member of the wrong JSON type, and fromJson must throw rather than fall
    // back; the fraction row shows agentId is not truncated the way the lenient readers truncate.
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

    // Server answers and events: a number, or (intOrText) decimal text; else the fallback.
    void lenientIntegers_data() {
        QTest::addColumn<QByteArray>("json"); // the value of "v"; empty leaves "v" out
        QTest::addColumn<bool>("number");     // read by intOr
        QTest::addColumn<bool>("text");       // read by intOrText
        QTest::addColumn<qint64>("value");
        // The number column drives json::integral and intOr, the text column intOrText; text is
        // true wherever number is, since intOrText also takes plain numbers.
        QTest::newRow("integer") << QByteArray("3") << true << true << qint64(3);
        QTest::newRow("negative integer") << QByteArray("-42") << true << true << qint64(-42);
        // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so these rows
        // pass only if the integer is read without passing through double.
        QTest::newRow("integer above 2^53 kept exact")
            << QByteArray("9007199254740993") << true << true << qint64(9007199254740993LL);
        QTest::newRow("negative integer below -2^53 kept exact")
            << QByteArray("-9007199254740993") << true << true << qint64(-9007199254740993LL);
        QTest::newRow("beyond 32 bits") << QByteArray("4294967297") << true << true << qint64(4294967297LL);
        QTest::newRow("fraction truncates") << QByteArray("1.9") << true << true << qint64(1);
        QTest::newRow("negative fraction truncates toward zero")
            << QByteArray("-2.7") << true << true << qint64(-2);
        QTest::newRow("exponent") << QByteArray("1e3") << true << true << qint64(1000);
        QTest::newRow("decimal text") << QByteArray("\"7\"") << false << true << qint64(7);
        QTest::newRow("negative decimal text") << QByteArray("\"-7\"") << false << true << qint64(-7);
        // Only whole decimal text is accepted, so "1.0" falls back even though the number 1.0
        // would read as 1.
        QTest::newRow("fraction text does not parse") << QByteArray("\"1.0\"") << false << false << qint64(0);
        QTest::newRow("hex text is not decimal") << QByteArray("\"0x10\"") << false << false << qint64(0);
        QTest::newRow("word") << QByteArray("\"outgoing\"") << false << false << qint64(0);
        QTest::newRow("empty text") << QByteArray("\"\"") << false << false << qint64(0);
        QTest::newRow("text beyond 64 bits")
            << QByteArray("\"99999999999999999999\"") << false << false << qint64(0);
        // No 64-bit integer to truncate to; a cast would be undefined behaviour.
        QTest::newRow("number beyond 64 bits") << QByteArray("1e300") << false << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << false << qint64(0);
        QTest::newRow("bool") << QByteArray("true") << false << false << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << false << false << qint64(0);
        QTest::newRow("map") << QByteArray("{\"a\":1}") << false << false << qint64(0);
        QTest::newRow("missing") << QByteArray() << false << false << qint64(0);
    }
    void lenientIntegers() {
        QFETCH(QByteArray, json);
        QFETCH(bool, number);
        QFETCH(bool, text);
        QFETCH(qint64, value);
        const QJsonValue v = member(json);
        // The fallback differs from every row's value, 0 included, so a match proves it came from
        // the fallback and not from a parsed zero.
        constexpr qint64 fallback = -12345;
        QCOMPARE(json::integral(v).has_value(), number);
        QCOMPARE(json::intOr(v, fallback), number ? value : fallback);
        // Without a fallback argument intOr gives 0 for an unreadable value.
        QCOMPARE(json::intOr(v), number ? value : 0);
        QCOMPARE(json::intOrText(v, fallback), text ? value : fallback);
    }

    // Stored records: only an integral number is an integer.
    void strictIntegers_data() {
        // The same kinds of input as the lenient rows: integral numbers, 1e3 included, are
        // accepted, while fractions, text, out-of-range numbers and non-numbers throw.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray("3") << true << qint64(3);
        QTest::newRow("negative integer") << QByteArray("-42") << true << qint64(-42);
        QTest::newRow("integer above 2^53 kept exact")
            << QByteArray("9007199254740993") << true << qint64(9007199254740993LL);
        QTest::newRow("integral exponent") << QByteArray("1e3") << true << qint64(1000);
        QTest::newRow("fraction") << QByteArray("1.5") << false << qint64(0);
        QTest::newRow("number beyond 64 bits") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("decimal text") << QByteArray("\"7\"") << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << qint64(0);
        QTest::newRow("bool") << QByteArray("true") << false << qint64(0);
        QTest::newRow("missing") << QByteArray() << false << qint64(0);
    }
    void strictIntegers() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(qint64, value);
        const QJsonValue v = member(json);
        // Strict reading has no fallback: a readable row must give the exact value, and every
        // other row must throw JsonFormatError.
        if (readable)
            QCOMPARE(json::integer(v, "v"), value);
        else
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::integer(v, "v"));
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
        // The expected bytes are compact and follow the record's member order, not alphabetical
        // order; an empty role is still written as "", and the quote in the token is escaped as
        // \".
        const QByteArray expected =
            "{\"id\":\"1\",\"url\":\"x.com\",\"token\":\"t\\\"q\",\"agentId\":9,"
            "\"pubsubToken\":\"p\",\"agentName\":\"Ana Souza\",\"agentEmail\":\"ana@x.com\","
            "\"accounts\":[{\"id\":2,\"name\":\"Suporte\",\"role\":\"\"}]}";
        QCOMPARE(s.toJson().toJson(), expected);
        // Writing, parsing and reading back must give a config that compares equal with the
        // original.
        QCOMPARE(ServerConfig::fromJson(QJsonDocument::fromJson(s.toJson().toJson()).object()), s);
    }
};

// Builds main around a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
