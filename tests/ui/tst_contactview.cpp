// A contact as the agent reaches it: from a conversation's title (the detail page, whose typed
// edits live through a resize across 880 px) and as a screen of its own (block, a new
// conversation that takes the contact's place, delete), with real clicks over the simulator.
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/contact/ContactScreen.h"
#include "screens/workspace/ConversationsScreen.h"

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
    if (!root || root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}
const QString kContact = QStringLiteral("/api/v1/accounts/1/contacts/\\d+");
} // namespace

class TestContactView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;

    QList<QQuickItem *> all(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name);
    }
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *top() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    ConversationsScreen *workspace() const {
        QQuickItem *p = one(QStringLiteral("conversationsPage"));
        return p ? p->findChild<ConversationsScreen *>() : nullptr;
    }
    ContactScreen *contact() const { return top() ? top()->findChild<ContactScreen *>() : nullptr; }
    void click(QQuickItem *item) {
        QVERIFY(item);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(TestSupport::clickWhenStill(m_app.window.get(), item));
    }
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window.get(), c.toLatin1());
    }
    SimContact *plainContact() {
        for (SimContact &c : m_app.sim->state().contacts)
            if (c.accountId == 1 && !c.online && !c.blocked && !c.phoneNumber.isEmpty())
                return &c;
        return nullptr;
    }
    void openContact(qint64 id) {
        QVERIFY(Navigator::instance()->open(QStringLiteral("contact"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(workspace())},
                                             {QStringLiteral("contactId"), double(id)},
                                             {QStringLiteral("deleteAllowed"), true}}));
        QTRY_VERIFY(contact() && contact()->ready());
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }

private Q_SLOTS:
    void initTestCase() { AppStartup::prepareRuntime(); }
    void init() {
        QVERIFY(m_app.showWorkspace());
        QTRY_VERIFY_WITH_TIMEOUT(workspace() && !all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }
    void cleanup() { m_app.close(); }

    // The conversation's title opens its contact beside the notes; a resize below 880 px turns
    // them into tabs without losing what was typed or loading again; "SALVAR" saves and returns
    // to the conversation with the toast over it.
    void fromAConversationAcrossTheWidth() {
        click(all(QStringLiteral("conversationTile")).value(0));
        QTRY_VERIFY(one(QStringLiteral("contactTitle")));
        click(one(QStringLiteral("contactName")));
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(contact() && contact()->ready());
        QVERIFY(one(QStringLiteral("detailNotes")));
        QVERIFY(!one(QStringLiteral("detailTab_0")));
        QVERIFY(!one(QStringLiteral("contactHeader")));
        const qint64 id = contact()->contactId();
        const qsizetype loads = m_app.sim->requestsTo(QStringLiteral("GET"), kContact).size();

        QQuickItem *name = one(QStringLiteral("contactField_name"));
        click(name);
        QTest::keyClick(m_app.window.get(), Qt::Key_End);
        type(QStringLiteral(" Filho"));
        const QString typed = contact()->form()->value(QStringLiteral("name"));
        QVERIFY(typed.endsWith(QStringLiteral(" Filho")));

        m_app.window->resize(700, 700);
        QTRY_VERIFY(one(QStringLiteral("detailTab_0")));
        QTRY_COMPARE(one(QStringLiteral("detailTab_0"))->property("checked").toBool(), true);
        QTRY_COMPARE(one(QStringLiteral("contactField_name"))->property("text").toString(), typed);
        QQuickItem *pages = one(QStringLiteral("detailPages"));
        click(one(QStringLiteral("detailTab_1")));
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);
        click(one(QStringLiteral("detailTab_0")));
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 0);
        m_app.window->resize(1100, 700);
        QTRY_VERIFY(!one(QStringLiteral("detailTab_0")));
        QTRY_VERIFY(one(QStringLiteral("contactField_name")));
        QCOMPARE(one(QStringLiteral("contactField_name"))->property("text").toString(), typed);
        QCOMPARE(m_app.sim->requestsTo(QStringLiteral("GET"), kContact).size(), loads);

        click(one(QStringLiteral("saveContactButton")));
        QTRY_COMPARE(depth(), 1);
        QTRY_COMPARE(m_app.sim->state().contact(1, id)->name, typed.trimmed());
        // The toast may already have faded on a slow run: its text stays.
        QQuickItem *toast = itemNamed(m_app.window->contentItem(), QStringLiteral("handedToast"));
        QVERIFY(toast);
        QTRY_COMPARE(toast->property("text").toString(), QStringLiteral("✓ Contato atualizado"));
        QVERIFY(one(QStringLiteral("contactTitle")));
    }

    // Blocking shows the banner at once; "Iniciar conversa" lists the inboxes and the chosen one's
    // new conversation takes the contact's place, so going back returns to the workspace.
    void blockThenWrite() {
        SimContact *c = plainContact();
        QVERIFY(c);
        const qint64 id = c->id;
        m_app.window->resize(1100, 1300); // the whole contact without scrolling
        openContact(id);
        QVERIFY(!one(QStringLiteral("blockedBanner")));
        click(one(QStringLiteral("blockSwitch")));
        QTRY_VERIFY(one(QStringLiteral("blockedBanner")));
        QTRY_VERIFY(m_app.sim->state().contact(1, id)->blocked);

        qint64 whatsapp = 0;
        for (const SimInbox &i : m_app.sim->state().inboxes)
            if (i.accountId == 1 && i.channelType == QLatin1String("Channel::Whatsapp"))
                whatsapp = i.id;
        click(one(QStringLiteral("startConversationButton")));
        QTRY_VERIFY(one(QStringLiteral("channel_%1").arg(whatsapp)));
        const qsizetype before = m_app.sim->state().conversations.size();
        click(one(QStringLiteral("channel_%1").arg(whatsapp)));
        QTRY_COMPARE(m_app.sim->state().conversations.size(), before + 1);
        QTRY_VERIFY(!contact());
        QTRY_COMPARE(top()->objectName(), QStringLiteral("conversationPane"));
        QCOMPARE(depth(), 2);
        QTRY_COMPARE(one(QStringLiteral("contactName"))->property("text").toString(), c->name);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_COMPARE(depth(), 1);
    }

    // The bin asks first; confirmed, the contact is gone and the screen closes.
    void deleteAsksFirst() {
        SimContact *c = plainContact();
        QVERIFY(c);
        const qint64 id = c->id;
        openContact(id);
        click(one(QStringLiteral("deleteContactButton")));
        QTRY_VERIFY(one(QStringLiteral("cancelButton")));
        click(one(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!one(QStringLiteral("cancelButton")));
        QVERIFY(m_app.sim->state().contact(1, id));
        click(one(QStringLiteral("deleteContactButton")));
        QTRY_VERIFY(one(QStringLiteral("confirmButton")));
        click(one(QStringLiteral("confirmButton")));
        QTRY_COMPARE(depth(), 1);
        QVERIFY(!m_app.sim->state().contact(1, id));
    }
};

QTEST_MAIN(TestContactView)
#include "tst_contactview.moc"
