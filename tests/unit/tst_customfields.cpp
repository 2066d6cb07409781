// Custom fields: how each display type reads a stored value and writes an edited one back, and
// the conversation's fields screen against the simulator, whose endpoint replaces the whole
// object as the real server's does.
#include "ChatwootSim.h"
#include "SeededSession.h"
#include "TestSupport.h"
#include "screens/conversationfields/ConversationFieldsScreen.h"
#include "screens/shared/CustomFields.h"
#include "services/AccountSession.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The trailing $ stops the pattern from matching longer paths that merely start with it. kSave is
// anchored the same way.
const QString kDefinitions = QStringLiteral("/api/v1/accounts/\\d+/custom_attribute_definitions$");
const QString kSave = QStringLiteral("/api/v1/accounts/\\d+/conversations/\\d+/custom_attributes$");

// Passing null for name or type leaves that key out, so the fallbacks can be tested.
// "attribute_values" is added only for a non-empty list, and every definition belongs to
// conversations.
QJsonObject definition(const char *key, const char *name, const char *type, QStringList values = {}) {
    QJsonObject d{{QStringLiteral("attribute_key"), QString::fromUtf8(key)},
                  {QStringLiteral("attribute_model"), QStringLiteral("conversation_attribute")}};
    if (name)
        d.insert(QStringLiteral("attribute_display_name"), QString::fromUtf8(name));
    if (type)
        d.insert(QStringLiteral("attribute_display_type"), QString::fromUtf8(type));
    if (!values.isEmpty())
        d.insert(QStringLiteral("attribute_values"), QJsonArray::fromStringList(values));
    return d;
}
} // namespace

class TestCustomFields : public TestSupport::SeededSessionTest {
    Q_OBJECT

    SimConversation *withAttributes() {
        // Returns the first conversation of the session's account that already stores custom
        // attributes, or null. Callers check for null with QVERIFY. The pointer lets the test edit
        // and read the simulator's stored object.
        for (SimConversation &c : m_sim->state().conversations)
            if (c.accountId == m_session->account().id && !c.customAttributes.isEmpty())
                return &c;
        return nullptr;
    }

private Q_SLOTS:
    void init() { QVERIFY(startSeeded()); }
    void cleanup() { stopSeeded(); }

    // One definition beside a key no definition names (a bot's): what the field shows of the
    // stored value, the object sent back untouched (exactly as loaded), and after the agent's
    // edit (only that key changed, in the type the edit gives it).
    void readAndWriteBack_data() {
        QTest::addColumn<QJsonObject>("definition");
        QTest::addColumn<QJsonValue>("stored"); // undefined: the key is absent
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QJsonValue>("sent");
        using T = FormModel::Type;
        // The options for the list rows. "Outro" below is deliberately not among them.
        const QStringList motives{QStringLiteral("Atraso"), QStringLiteral("Defeito")};
        const auto s = [](const char *text) { return QJsonValue(QString::fromUtf8(text)); };

        QTest::newRow("text") << definition("pedido", "Número do pedido", "text") << s("10401")
                              << int(T::Text) << "Número do pedido"
                              << "10401"
                              << "A-77" << s("A-77");
        // The stored number 42 shows as the text "42". Typing "1a,5" loses the letter and keeps
        // the comma, and the value goes out as the string "1,5", not a number.
        QTest::newRow("number: stored number as text, typed letters dropped, sent as text")
            << definition("pontos", "Pontos", "number") << QJsonValue(42) << int(T::Number) << "Pontos"
            << "42"
            << "1a,5" << s("1,5");
        QTest::newRow("link") << definition("site", "Site", "link") << s("https://a.example") << int(T::Link)
                              << "Site"
                              << "https://a.example"
                              << "https://b.example" << s("https://b.example");
        QTest::newRow("date") << definition("entrega", "Entrega", "date") << s("2024-03-05") << int(T::Date)
                              << "Entrega"
                              << "2024-03-05"
                              << "2024-03-07" << s("2024-03-07");
        QTest::newRow("list, value among the options")
            << definition("motivo", "Motivo", "list", motives) << s("Defeito") << int(T::List) << "Motivo"
            << "Defeito"
            << "Atraso" << s("Atraso");
        // A stored value outside the options selects nothing, so the field shows "". Choosing
        // "Atraso" then sends that option.
        QTest::newRow("list, value outside the options: none chosen")
            << definition("motivo", "Motivo", "list", motives) << s("Outro") << int(T::List) << "Motivo"
            << ""
            << "Atraso" << s("Atraso");
        QTest::newRow("checkbox true")
            << definition("ok", "Aprovado", "checkbox") << QJsonValue(true) << int(T::Checkbox) << "Aprovado"
            << "true"
            << "false" << QJsonValue(false);
        // Only a JSON boolean true turns the checkbox on, so the string "true" shows as off.
        QTest::newRow("checkbox, the text \"true\" is off")
            << definition("ok", "Aprovado", "checkbox") << s("true") << int(T::Checkbox) << "Aprovado"
            << "false"
            << "true" << QJsonValue(true);
        // The unknown type "currency" falls back to a text field. The stored 90.9 stays a JSON
        // number in attributes() until it is edited.
        QTest::newRow("unknown type: a text field, its number kept until edited")
            << definition("valor", "Valor", "currency") << QJsonValue(90.9) << int(T::Text) << "Valor"
            << "90.9"
            << "99,90" << s("99,90");
        QTest::newRow("no display type: text")
            << definition("nota", "Nota", nullptr) << QJsonValue(7) << int(T::Text) << "Nota"
            << "7"
            << "8" << s("8");
        // With no display name the key "cpf" is the label. Clearing the field sends an empty
        // string, not null or absence.
        QTest::newRow("no display name: the key")
            << definition("cpf", nullptr, "text") << s("123") << int(T::Text) << "cpf"
            << "123"
            << "" << s("");
        // A null shows as empty text, and attributes() keeps the null until the field is edited.
        QTest::newRow("null text: empty, kept null until edited")
            << definition("pedido", "Pedido", "text") << QJsonValue() << int(T::Text) << "Pedido"
            << ""
            << "9" << s("9");
        // A key absent from the stored object shows as an unchecked box and is not added by
        // attributes() until the box is set.
        QTest::newRow("unset checkbox stays absent")
            << definition("ok", "Aprovado", "checkbox") << QJsonValue(QJsonValue::Undefined)
            << int(T::Checkbox) << "Aprovado"
            << "false"
            << "true" << QJsonValue(true);
    }
    void readAndWriteBack() {
        QFETCH(QJsonObject, definition);
        QFETCH(QJsonValue, stored);
        QFETCH(int, type);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QJsonValue, sent);
        const CustomFieldDef def = CustomFieldDef::fromJson(definition);
        // The bot's nested object has no definition, so it is no field, yet it must come back
        // identical in every row.
        QJsonObject loaded{{QStringLiteral("bot_score"), QJsonObject{{QStringLiteral("v"), 0.87}}}};
        // An undefined stored value means the key is left out of the loaded object.
        if (!stored.isUndefined())
            loaded.insert(def.key, stored);

        CustomFields fields;
        // Only the defined key becomes a field, so the count is 1 despite the bot's extra key.
        fields.setUp({def}, loaded);
        QCOMPARE(fields.count(), 1);
        const QVariantMap field = fields.form()->fieldList().value(0).toMap();
        QCOMPARE(field.value(QStringLiteral("type")).toInt(), type);
        QCOMPARE(field.value(QStringLiteral("label")).toString(), label);
        QCOMPARE(fields.form()->value(def.key), shown);

        // Before any edit, attributes() must equal the loaded object exactly: numbers, nulls,
        // absent keys and the bot's object all as stored.
        QVERIFY(!fields.edited());
        QCOMPARE(fields.attributes(), loaded);

        // setValue plays the agent's edit and marks the fields as edited.
        fields.form()->setValue(def.key, typed);
        QVERIFY(fields.edited());
        // The expected object is the loaded one with only the edited key replaced, in the type the
        // edit produces.
        QJsonObject expected = loaded;
        expected.insert(def.key, sent);
        QCOMPARE(fields.attributes(), expected);
    }

    void numberText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("decimal comma") << "1,5"
                                       << "1,5";
        QTest::newRow("negative with point") << "-12.30"
                                             << "-12.30";
        // Only the digits 1, 2 and 3 survive, giving "123". "R$", spaces, 'e' and '+' all go,
        // while the row above keeps a leading '-' and a '.'.
        QTest::newRow("letters, spaces and signs dropped") << "R$ 1 2e3+"
                                                           << "123";
        // Digits from other scripts are dropped, so only the ASCII "3" is kept.
        QTest::newRow("other scripts' digits dropped") << QStringLiteral("١٢3") << "3";
    }
    void numberText() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(FormModel::numberText(typed), kept);
    }

    void calendarStart_data() {
        // Taken when the data is built, so every out-of-range row expects the calendar to open on
        // the current day.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("start");
        QTest::newRow("stored day") << "2024-03-05"
                                    << "2024-03-05";
        // The range's last day is still accepted, while the next day, 2100-01-02, falls back to
        // today.
        QTest::newRow("range's last day") << "2100-01-01"
                                          << "2100-01-01";
        QTest::newRow("before the range") << "1999-12-31" << today;
        QTest::newRow("after the range") << "2100-01-02" << today;
        // A day that does not exist fails to parse, so it falls back to today like any other
        // non-date.
        QTest::newRow("no such day") << "2024-02-30" << today;
        QTest::newRow("not a date") << "amanhã" << today;
    }
    void calendarStart() {
        QFETCH(QString, stored);
        QFETCH(QString, start);
        CustomFields fields;
        // calendarStart needs no definitions, so a fresh CustomFields without setUp is enough.
        QCOMPARE(fields.form()->calendarStart(stored), start);
    }

    // A failed save keeps the screen and the edit; the next one sends the object as loaded with
    // the edits, the bot's key and an unknown type's number included, and the simulator keeps it.
    void conversationSave() {
        // The simulator's own conversation, so its stored attributes can be checked after each
        // save.
        SimConversation *conv = withAttributes();
        QVERIFY(conv);
        const QJsonObject bot{{QStringLiteral("intent"), QStringLiteral("reembolso")}};
        // Added before the screen loads, so the screen receives a key no definition names.
        conv->customAttributes.insert(QStringLiteral("bot_context"), bot);
        // Taken after the insert, so the snapshot includes the bot's key.
        const QJsonObject loaded = conv->customAttributes;
        const qint64 id = conv->displayId;

        ConversationFieldsScreen screen;
        screen.setSession(m_session.get());
        screen.setConversationId(id);
        QTRY_VERIFY(screen.ready());
        QStringList keys;
        for (const QVariant &f : screen.fields()->form()->fieldList())
            keys.append(f.toMap().value(QStringLiteral("key")).toString());
        // The fields follow the definitions' order. "data_entrega" is a field even though the
        // conversation stores no value for it.
        QCOMPARE(keys.join(u','), QStringLiteral("pedido,valor,motivo,reembolso,data_entrega"));

        FormModel *form = screen.fields()->form();
        form->setValue(QStringLiteral("pedido"), QStringLiteral("A-77"));
        form->setValue(QStringLiteral("motivo"), QStringLiteral("Defeito"));
        QJsonObject expected = loaded;
        expected.insert(QStringLiteral("pedido"), QStringLiteral("A-77"));
        expected.insert(QStringLiteral("motivo"), QStringLiteral("Defeito"));

        // The spies are set up before the first save so neither signal can be missed.
        QSignalSpy toasts(&screen, &ConversationFieldsScreen::toast);
        QSignalSpy saved(&screen, &ConversationFieldsScreen::saved);
        // Exactly one 422 answer for the next save POST, so the second save reaches the
        // simulator's real handler.
        m_sim->script(QStringLiteral("POST"), kSave, SimFault::status(422, R"({"error":"invalid"})"), 1);
        screen.save();
        QTRY_COMPARE(toasts.size(), 1);
        // The toast carries the HTTP status of the refused save.
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Falha ao salvar campos da conversa (422)."));
        QVERIFY(saved.isEmpty());
        // The failed save left the simulator's object untouched.
        QCOMPARE(conv->customAttributes, loaded);

        // The edits survived the failure, so the same object is sent again.
        screen.save();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("✓ Campos da conversa salvos"));
        const QList<SimRequest> sent = m_sim->answeredTo(QStringLiteral("POST"), kSave);
        // Both saves reached the simulator: the refused one and the accepted one.
        QCOMPARE(sent.size(), 2);
        // The body holds the whole object, bot key and untouched fields included, because the
        // endpoint replaces everything stored.
        QCOMPARE(sent.last().json().toObject().value(QStringLiteral("custom_attributes")).toObject(),
                 expected);
        QCOMPARE(m_sim->state().conversation(m_session->account().id, id)->customAttributes, expected);
        // A field left unset is never added, so the absent date stays absent after the save.
        QVERIFY(!expected.contains(QStringLiteral("data_entrega")));
    }

    // After a failed load there is no form to save: a save sends nothing. "Tentar de novo"
    // loads again, and only then is the object sent.
    void conversationLoadFailed() {
        SimConversation *conv = withAttributes();
        QVERIFY(conv);
        const QJsonObject loaded = conv->customAttributes;
        // Exactly one 500 on the definitions, so the load fails and the reload succeeds.
        m_sim->script(QStringLiteral("GET"), kDefinitions, SimFault::status(500, R"({"error":"boom"})"), 1);

        ConversationFieldsScreen screen;
        screen.setSession(m_session.get());
        screen.setConversationId(conv->displayId);
        // Waits until loading stops with an error message, which leaves no form.
        QTRY_VERIFY(!screen.loading() && !screen.loadError().isEmpty());
        QVERIFY(!screen.ready());
        // With no form ready, save starts nothing, so saving stays false at once.
        screen.save();
        QVERIFY(!screen.saving());

        // The scripted fault is used up, so this load succeeds.
        screen.reload();
        QTRY_VERIFY(screen.ready());
        QSignalSpy saved(&screen, &ConversationFieldsScreen::saved);
        screen.save();
        QTRY_COMPARE(saved.size(), 1);
        // Only one save POST exists, which shows the save before the reload sent nothing.
        const QList<SimRequest> sent = m_sim->requestsTo(QStringLiteral("POST"), kSave);
        QCOMPARE(sent.size(), 1);
        // Nothing was edited, so the object goes out exactly as loaded.
        QCOMPARE(sent.first().json().toObject().value(QStringLiteral("custom_attributes")).toObject(),
                 loaded);
    }
};

QTEST_GUILESS_MAIN(TestCustomFields)
#include "tst_customfields.moc"
