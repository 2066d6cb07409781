// The custom fields form under real keys and clicks: what a number field lets through, a date
// picked from the calendar with the keyboard or the mouse (and left alone when cancelled), the
// switch and the drop-down list; and the conversation's fields screen over the seeded simulator.
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/shared/CustomFields.h"
#include "screens/workspace/ConversationsScreen.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// The item with this object name under `root`, shown or not.
QQuickItem *itemNamed(QQuickItem *root, const QString &name) {
    // Depth-first and blind to visibility, unlike visibleItems, so a faded toast is still found;
    // root itself is returned when it matches.
    if (!root || root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}
// A bare scene: the alias lets the test hand the form its CustomFields object after creation.
const QByteArray kScene = QByteArrayLiteral("import QtQuick\n"
                                            "import QavVozu\n"
                                            "Item {\n"
                                            "    property alias form: form\n"
                                            "    CustomFieldsForm {\n"
                                            "        id: form\n"
                                            "        x: 20; y: 20; width: 460\n"
                                            "    }\n"
                                            "}\n");

// The display name repeats the key; values is empty except for the list field.
CustomFieldDef definition(const char *key, const char *type, QStringList values = {}) {
    return CustomFieldDef::fromJson(
        {{QStringLiteral("attribute_key"), QString::fromUtf8(key)},
         {QStringLiteral("attribute_display_name"), QString::fromUtf8(key)},
         {QStringLiteral("attribute_display_type"), QString::fromUtf8(type)},
         {QStringLiteral("attribute_values"), QJsonArray::fromStringList(values)}});
}
} // namespace

// Two setups: most tests build the form alone with showForm in a window of their own, while
// conversationFieldsScreen drives the whole app through m_app. cleanup tears down both, whichever
// ran.
class TestCustomFieldsView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<CustomFields> m_fields;
    QQuickItem *m_root = nullptr;

    QQuickItem *one(const QString &name) const {
        return TestSupport::visibleItems(m_window->contentItem(), name).value(0);
    }
    // The form's string view of a field; attributes() gives the JSON that would be sent, which can
    // differ, as for the switch.
    QString value(const QString &key) const { return m_fields->form()->value(key); }
    void click(QQuickItem *item) {
        QVERIFY(item);
        QVERIFY(TestSupport::clickWhenStill(m_window.get(), item));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(m_window.get(), k, modifiers);
    }
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(m_window.get(), *c);
    }
    QQuickItem *focused() const { return m_window->activeFocusItem(); }
    // The item with this name holds the keyboard (itself or its text input).
    bool hasFocus(const QString &name) const {
        // Walks up from the focused item, so focus on a field's inner text input counts. Example:
        // a TextInput inside field_pontos matches "field_pontos".
        for (QQuickItem *i = focused(); i; i = i->parentItem())
            if (i->objectName() == name)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase() { AppStartup::prepareRuntime(); }
    // The form alone, in a window of its own.
    void showForm() {
        // Called by each form test rather than init, because conversationFieldsScreen uses the app
        // window instead.
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_engine = std::make_unique<QQmlEngine>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(500, 640);
        QQmlComponent component(m_engine.get());
        component.setData(kScene, QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(m_window->size());
        m_fields = std::make_unique<CustomFields>();
        // Stored values: entrega has a date and motivo holds "Outro", which is not among its
        // options; pontos and aprovado start absent.
        m_fields->setUp({definition("pontos", "number"), definition("entrega", "date"),
                         definition("motivo", "list", {QStringLiteral("Atraso"), QStringLiteral("Defeito")}),
                         definition("aprovado", "checkbox")},
                        {{QStringLiteral("entrega"), QStringLiteral("2024-03-05")},
                         {QStringLiteral("motivo"), QStringLiteral("Outro")}});
        m_root->property("form").value<QObject *>()->setProperty("fields",
                                                                 QVariant::fromValue(m_fields.get()));
        Navigator::instance()->attachWindow(m_window.get());
        m_window->show();
        // Activated so the key clicks that follow reach this window.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(one(QStringLiteral("field_pontos")));
    }
    void cleanup() {
        // The scene's root hangs off the window only as a visual child: it is ours to delete.
        delete m_root;
        m_root = nullptr;
        // m_window is null after conversationFieldsScreen, which never calls showForm.
        if (m_window)
            TestSupport::closeWindow(m_window);
        m_fields.reset();
        m_engine.reset();
        m_stores.reset();
        // Closes the app window opened by conversationFieldsScreen.
        m_app.close();
    }

    void numberFieldDropsOtherCharacters() {
        showForm();
        click(one(QStringLiteral("field_pontos")));
        QTRY_VERIFY(hasFocus(QStringLiteral("field_pontos")));
        // Letters are refused outright: the field stays empty.
        type("abc");
        QCOMPARE(one(QStringLiteral("field_pontos"))->property("text").toString(), QString());
        type("1,5");
        type("x ");
        // Digits and the comma pass; "x" and the space are dropped, so the text stays "1,5".
        QCOMPARE(one(QStringLiteral("field_pontos"))->property("text").toString(), QStringLiteral("1,5"));
        // The value is kept as the typed string, comma included, not turned into a number.
        QCOMPARE(m_fields->attributes().value(QStringLiteral("pontos")), QJsonValue(QStringLiteral("1,5")));
    }

    // The calendar opens on the stored day; a day picked is written, a cancelled calendar
    // leaves the value, and Escape closes the calendar and nothing under it.
    void datePicked_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("written");
        QTest::newRow("keys: Tab in, Space, arrows, Enter") << "keys"
                                                            << "2024-03-07";
        QTest::newRow("mouse: the field, a day, OK") << "mouse"
                                                     << "2024-03-07";
        // Both cancelling rows press Right first, so a moved selection is shown and must still not
        // be written.
        QTest::newRow("Escape") << "escape"
                                << "2024-03-05";
        QTest::newRow("Cancelar") << "cancel"
                                  << "2024-03-05";
    }
    void datePicked() {
        QFETCH(QString, how);
        QFETCH(QString, written);
        showForm();
        if (how == QLatin1String("mouse")) {
            click(one(QStringLiteral("field_entrega")));
        } else {
            click(one(QStringLiteral("field_pontos")));
            key(Qt::Key_Tab);
            QTRY_VERIFY(hasFocus(QStringLiteral("field_entrega")));
            key(Qt::Key_Space);
        }
        QTRY_VERIFY(one(QStringLiteral("dayGrid")));
        // Day cells are named day_YYYY-MM-DD; the stored 2024-03-05 must be the one marked
        // selected.
        QTRY_VERIFY(one(QStringLiteral("day_2024-03-05")));
        QVERIFY(one(QStringLiteral("day_2024-03-05"))
                    ->property("modelData")
                    .toMap()
                    .value(QStringLiteral("selected"))
                    .toBool());
        if (how == QLatin1String("keys")) {
            // Two Rights move 05 to 07; Return confirms.
            key(Qt::Key_Right);
            key(Qt::Key_Right);
            key(Qt::Key_Return);
        } else if (how == QLatin1String("mouse")) {
            click(one(QStringLiteral("day_2024-03-07")));
            click(one(QStringLiteral("pickerOk")));
        } else {
            // One Right moves the selection to 06, which neither way of leaving may write.
            key(Qt::Key_Right);
            if (how == QLatin1String("escape"))
                key(Qt::Key_Escape);
            else
                click(one(QStringLiteral("pickerCancel")));
        }
        QTRY_VERIFY(!one(QStringLiteral("dayGrid")));
        QCOMPARE(value(QStringLiteral("entrega")), written);
        // The form is still shown: Escape closed only the calendar.
        QVERIFY(one(QStringLiteral("field_entrega")));
    }

    void switchAndList() {
        showForm();
        QQuickItem *toggle = one(QStringLiteral("field_aprovado"));
        QVERIFY(toggle);
        QVERIFY(!toggle->property("checked").toBool());
        click(toggle);
        QTRY_COMPARE(value(QStringLiteral("aprovado")), QStringLiteral("true"));
        // Stored as a JSON boolean, though value() reports the string "true".
        QCOMPARE(m_fields->attributes().value(QStringLiteral("aprovado")), QJsonValue(true));
        // Back off, as it was: the key stays absent, as loaded.
        key(Qt::Key_Space);
        QTRY_COMPARE(value(QStringLiteral("aprovado")), QStringLiteral("false"));
        QVERIFY(!m_fields->attributes().contains(QStringLiteral("aprovado")));

        // "Outro" is none of the options: nothing is chosen until the agent chooses.
        QQuickItem *list = one(QStringLiteral("field_motivo"));
        QVERIFY(list);
        // -1 since "Outro" matches no option; the loaded value survives in the attributes until
        // the agent chooses.
        QCOMPARE(list->property("currentIndex").toInt(), -1);
        QCOMPARE(m_fields->attributes().value(QStringLiteral("motivo")), QJsonValue(QStringLiteral("Outro")));
        click(list);
        QQuickItem *option = nullptr;
        // The pop-up's rows carry no object name, so the option is found by delegate type and
        // text, retried until the list has built it.
        QTRY_VERIFY((option = [&]() -> QQuickItem * {
            for (QQuickItem *i : TestSupport::visibleItems(m_window->contentItem(), QString()))
                if (i->inherits("QQuickItemDelegate") &&
                    i->property("text").toString() == QLatin1String("Defeito"))
                    return i;
            return nullptr;
        }()));
        click(option);
        QTRY_COMPARE(value(QStringLiteral("motivo")), QStringLiteral("Defeito"));
        // Index 1 is "Defeito", the second option.
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        QCOMPARE(m_fields->attributes().value(QStringLiteral("motivo")),
                 QJsonValue(QStringLiteral("Defeito")));
    }

    // Opened as the conversation view opens it: a failed load offers "Tentar de novo" and no
    // "SALVAR"; once loaded, "SALVAR" sends the object, closes the screen and leaves its toast
    // over what comes back.
    void conversationFieldsScreen() {
        QVERIFY(m_app.showWorkspace());
        QQuickWindow *window = m_app.window.get();
        const auto named = [window](const char *name) {
            return TestSupport::visibleItems(window->contentItem(), QString::fromLatin1(name)).value(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(named("conversationsPage"), 10000);
        auto *workspace = named("conversationsPage")->findChild<ConversationsScreen *>();
        QVERIFY(workspace);
        QTRY_VERIFY(workspace->session());
        qint64 conv = 0;
        // The first account-1 conversation with custom attributes; its display id addresses it in
        // the simulator and the request path.
        for (const SimConversation &c : m_app.sim->state().conversations)
            if (c.accountId == 1 && !c.customAttributes.isEmpty() && !conv)
                conv = c.displayId;
        const QJsonObject loaded = m_app.sim->state().conversation(1, conv)->customAttributes;
        // One failing answer for the definitions: the retry below succeeds without clearing
        // scripts, so the fault must not outlast the first request.
        m_app.sim->script(QStringLiteral("GET"), QStringLiteral(".*/custom_attribute_definitions$"),
                          SimFault::status(500, R"({"error":"boom"})"), 1);

        QVERIFY(Navigator::instance()->open(QStringLiteral("conversationFields"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(workspace)},
                                             {QStringLiteral("conversationId"), double(conv)}}));
        QTRY_VERIFY(named("retryButton"));
        QVERIFY(!named("saveButton"));
        // Clicking while the stack is still pushing could miss the moving button.
        QTRY_VERIFY(!Navigator::instance()->stack()->property("busy").toBool()); // pushed and still
        QVERIFY(TestSupport::clickWhenStill(window, named("retryButton")));
        QTRY_VERIFY(named("saveButton"));
        QCOMPARE(named("fieldsCaption")->property("text").toString(),
                 QStringLiteral("CAMPOS DA CONVERSA (5)"));

        // Saved without edits, so the object sent must equal what was loaded.
        QVERIFY(TestSupport::clickWhenStill(window, named("saveButton")));
        QTRY_VERIFY(!named("conversationFieldsPage"));
        // Its text stays once the toast has faded (a slow run).
        QQuickItem *toast = itemNamed(window->contentItem(), QStringLiteral("handedToast"));
        QVERIFY(toast);
        QTRY_COMPARE(toast->property("text").toString(), QStringLiteral("✓ Campos da conversa salvos"));
        // Exactly one answered POST: the save is sent once.
        const QList<SimRequest> sent = m_app.sim->answeredTo(
            QStringLiteral("POST"), QStringLiteral(".*/conversations/%1/custom_attributes$").arg(conv));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().toObject().value(QStringLiteral("custom_attributes")).toObject(),
                 loaded);
    }
};

QTEST_MAIN(TestCustomFieldsView)
#include "tst_customfieldsview.moc"
