// The contacts as the agent reaches them: from the workspace's menu, its new-conversation button
// and Ctrl+K, searched by typing in the real field, filtered by a chip picked with the keyboard,
// a contact opened from a row; over the seeded simulator.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "core/Routes.h"
#include "screens/contacts/ContactsScreen.h"
#include "screens/workspace/ConversationsScreen.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Drives the contacts screens through a real window over the seeded simulator. Each test starts
// the app, stores a workspace as an administrator or an agent, and waits for the conversation
// tiles before it clicks and types. Items are found by object name among the visible ones. Pushes
// are checked on the Navigator's pushRequested signal, by page URL and property map. The
// simulator's request counts, matched by the path patterns below, show which loads happened.
// cleanup closes the app after each test, so every test begins again with showWorkspace.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// The paths are regular expressions: \d+ stands for any account id, so one pattern matches
// whichever account the test opened.
const QString kList = QStringLiteral("/api/v1/accounts/\\d+/contacts");
const QString kSearch = QStringLiteral("/api/v1/accounts/\\d+/contacts/search");
const QString kFilter = QStringLiteral("/api/v1/accounts/\\d+/contacts/filter");
// Counted before and after leaving the contacts, to see the workspace's tabs reload.
const QString kTabs = QStringLiteral("/api/v1/accounts/\\d+/conversations");

// Whether a pushed page's properties are these: the same keys, the same objects, equal values.
bool sameProperties(const QVariantMap &actual, const QVariantMap &expected) {
    // QVariantMap keys come back sorted, so this checks for the same key set whatever order the
    // maps were built in.
    if (actual.keys() != expected.keys())
        return false;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant a = actual.value(it.key());
        // An expected object is matched by pointer identity. Any other value is matched by its
        // string form, so an expected true matches a stored bool true, and an id matches its
        // decimal text.
        if (QObject *object = it.value().value<QObject *>()) {
            if (a.value<QObject *>() != object)
                return false;
        } else if (a.toString() != it.value().toString()) {
            return false;
        }
    }
    return true;
}
} // namespace

class TestContactsView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;
    // The workspace under the pushed screens, found while it was on top.
    QPointer<ConversationsScreen> m_workspace;

    QList<QQuickItem *> all(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name);
    }
    // value(0) gives nullptr when nothing by that name is visible, and callers pass that straight
    // to click or QVERIFY.
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    ConversationsScreen *workspace() const {
        // Null once another page covers the workspace, which is why waitForWorkspace keeps it in
        // m_workspace.
        QQuickItem *p = one(QStringLiteral("conversationsPage"));
        return p ? p->findChild<ConversationsScreen *>() : nullptr;
    }
    ContactsScreen *contacts() const {
        QQuickItem *p = one(QStringLiteral("contactsPage"));
        return p ? p->findChild<ContactsScreen *>() : nullptr;
    }
    // The click waits until the stack is no longer busy, so it lands where the settled page is
    // drawn. It returns false on a null item, a timeout or a failed click, and nodiscard makes
    // each caller check that.
    [[nodiscard]] bool click(QQuickItem *item) {
        return item && QTest::qWaitFor([this] { return !stack()->property("busy").toBool(); }) &&
               TestSupport::clickWhenStill(m_app.window.get(), item);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_app.window.get(), k, modifiers);
    }
    // Each character is sent as one key click of its Latin-1 code, so only plain Latin-1 text can
    // be typed.
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window.get(), c.toLatin1());
    }
    // The property is compared as text. With "index" and "0", this finds the row at position zero.
    QQuickItem *titled(const QString &name, const QString &title, const char *property = "title") const {
        for (QQuickItem *item : all(name))
            if (item->property(property).toString() == title)
                return item;
        return nullptr;
    }
    QStringList rowTitles() const {
        QStringList out;
        for (QQuickItem *row : all(QStringLiteral("contactRow")))
            out.append(row->property("title").toString());
        // Sorted so the comparison with names() does not depend on the order of the rows.
        out.sort();
        return out;
    }
    // Needs m_workspace, so it may only be called after waitForWorkspace.
    qint64 account() const { return qint64(m_workspace->property("accountId").toDouble()); }
    // The names of the open account's contacts that pass `keep`, sorted.
    QStringList names(const std::function<bool(const SimContact &)> &keep) const {
        QStringList out;
        for (const SimContact &c : m_app.sim->state().contacts)
            if (c.accountId == account() && keep(c))
                out.append(c.name);
        out.sort();
        return out;
    }
    // The first contact of the open account with exactly this name, or null if there is none.
    const SimContact *contactNamed(const QString &name) const {
        for (const SimContact &c : m_app.sim->state().contacts)
            if (c.accountId == account() && c.name == name)
                return &c;
        return nullptr;
    }
    // Starts on the seed's agent in the account where she is an administrator, or in the one
    // where she is not.
    bool showWorkspace(bool admin) {
        if (!m_app.start())
            return false;
        ServerConfig server = TestSupport::seededServer(m_app.sim->baseUrl());
        // For the agent case, only the agent account is stored, with the role "agent", so the
        // workspace opens without admin rights.
        if (!admin)
            server.accounts = {
                {SeedData::kAgentAccountId, QStringLiteral("Loja Vozu"), QStringLiteral("agent")}};
        // Awaited before showing, so the window opens on the stored workspace.
        TestSupport::await(TestSupport::storeWorkspace(server));
        return m_app.show(QSize(1100, 700));
    }
    void waitForWorkspace() {
        // Visible tiles mean the conversations have loaded. The ten seconds cover app startup.
        QTRY_VERIFY_WITH_TIMEOUT(workspace() && !all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // Kept here because workspace() returns null once a pushed page hides it.
        m_workspace = workspace();
        QVERIFY(m_workspace);
    }

private Q_SLOTS:
    void initTestCase() { AppStartup::prepareRuntime(); }
    void cleanup() { m_app.close(); }

    // The menu's "Contatos" lets only an administrator delete; the new-conversation button
    // always does. Back from the contacts, the workspace's tabs reload.
    void entriesOpenTheContacts_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("deleteAllowed");
        // The rows cover three cases: from the menu, only an administrator gets deletion; the
        // agent row through the button shows the button grants it anyway.
        QTest::newRow("menu, administrator") << true << true << true;
        QTest::newRow("menu, agent") << false << true << false;
        QTest::newRow("button, agent") << false << false << true;
    }
    void entriesOpenTheContacts() {
        QFETCH(bool, admin);
        QFETCH(bool, fromMenu);
        QFETCH(bool, deleteAllowed);
        QVERIFY(showWorkspace(admin));
        waitForWorkspace();
        QCOMPARE(m_workspace->isAdmin(), admin);
        // The spy is created before the click, so the push it causes is counted.
        QSignalSpy pushed(Navigator::instance(), &Navigator::pushRequested);
        if (fromMenu) {
            QVERIFY(click(one(QStringLiteral("menuButton"))));
            QTRY_VERIFY(one(QStringLiteral("menuSearch")));
            // Typing filters the menu cards, and the "Contatos" card is then found by its text
            // property.
            type(QStringLiteral("cont"));
            QTRY_VERIFY(titled(QStringLiteral("menuCard"), QStringLiteral("Contatos"), "text"));
            QVERIFY(click(titled(QStringLiteral("menuCard"), QStringLiteral("Contatos"), "text")));
        } else {
            QVERIFY(click(one(QStringLiteral("newConversationButton"))));
        }
        QTRY_COMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().at(0).toUrl(), Routes::pageOf(QStringLiteral("contacts")));
        // The page must get exactly two properties: the same workspace object, and the deletion
        // right for this row.
        QVERIFY(
            sameProperties(pushed.first().at(1).toMap(),
                           {{QStringLiteral("workspace"), QVariant::fromValue<QObject *>(m_workspace.data())},
                            {QStringLiteral("deleteAllowed"), deleteAllowed}}));
        QTRY_VERIFY(contacts());
        QTRY_VERIFY(!all(QStringLiteral("contactRow")).isEmpty());
        QCOMPARE(one(QStringLiteral("listTitle"))->property("text").toString(), QStringLiteral("Contatos"));

        // Taken before Escape, so the count below measures only the loads that follow going back.
        const qsizetype tabLoads = m_app.sim->requestsTo(QStringLiteral("GET"), kTabs).size();
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        // Three or more new loads are accepted, so extra reloads do not fail the test.
        QTRY_VERIFY(m_app.sim->requestsTo(QStringLiteral("GET"), kTabs).size() >= tabLoads + 3);
    }

    // Typed in the field, the server's matches become the rows; Tab reaches the chips, Space
    // picks a label (the field empties); a row opens its contact, and back from it the list
    // loads again.
    void searchChipsAndOpen() {
        QVERIFY(showWorkspace(true));
        waitForWorkspace();
        QVERIFY(click(one(QStringLiteral("newConversationButton"))));
        QTRY_VERIFY(contacts());
        QTRY_VERIFY(!all(QStringLiteral("contactRow")).isEmpty());
        QTRY_VERIFY(!all(QStringLiteral("labelChip")).isEmpty());
        QQuickItem *field = one(QStringLiteral("searchField"));
        QTRY_COMPARE(m_app.window->activeFocusItem(), field);
        QCOMPARE(field->property("placeholderText").toString(),
                 QStringLiteral("Buscar por nome ou telefone…"));
        type(QStringLiteral("pedro"));
        // The expected rows come from the simulator's own data: contacts of this account whose
        // name or email contains "pedro", in any case.
        const QStringList pedro = names([](const SimContact &c) {
            return c.name.contains(QStringLiteral("pedro"), Qt::CaseInsensitive) ||
                   c.email.contains(QStringLiteral("pedro"), Qt::CaseInsensitive);
        });
        QVERIFY(!pedro.isEmpty());
        QTRY_COMPARE(rowTitles(), pedro);
        // Five keystrokes must produce a single search request.
        QCOMPARE(m_app.sim->requestsTo(QStringLiteral("GET"), kSearch).size(), 1);

        // Tab: "Todos" (selected), then the first label.
        key(Qt::Key_Tab);
        QTRY_COMPARE(m_app.window->activeFocusItem(), one(QStringLiteral("labelChipAll")));
        QVERIFY(one(QStringLiteral("labelChipAll"))->property("filled").toBool());
        key(Qt::Key_Tab);
        QQuickItem *chip = all(QStringLiteral("labelChip")).value(0);
        QTRY_COMPARE(m_app.window->activeFocusItem(), chip);
        const QString label = chip->property("text").toString();
        key(Qt::Key_Space);
        QTRY_VERIFY(chip->property("filled").toBool());
        QVERIFY(!one(QStringLiteral("labelChipAll"))->property("filled").toBool());
        QCOMPARE(field->property("text").toString(), QString());
        QTRY_COMPARE(m_app.sim->answeredTo(QStringLiteral("POST"), kFilter).size(), 1);
        const QStringList labelled = names([&](const SimContact &c) { return c.labels.contains(label); });
        // A label that no contact carries shows the empty text in place of rows.
        if (labelled.isEmpty())
            QTRY_VERIFY(one(QStringLiteral("emptyText")));
        else
            QTRY_COMPARE(rowTitles(), labelled);

        // Back to every contact, then one opened with a click.
        const qsizetype lists = m_app.sim->answeredTo(QStringLiteral("GET"), kList).size();
        QVERIFY(click(one(QStringLiteral("labelChipAll"))));
        QTRY_VERIFY(one(QStringLiteral("labelChipAll"))->property("filled").toBool());
        QTRY_COMPARE(m_app.sim->answeredTo(QStringLiteral("GET"), kList).size(), lists + 1);
        // Waits for the refresh to end, so the rows read below are the new ones.
        QTRY_VERIFY(!contacts()->refreshing());
        QTRY_VERIFY(rowTitles().size() > 1);
        // The row at index zero, whichever contact the list puts first.
        QQuickItem *row = titled(QStringLiteral("contactRow"), QStringLiteral("0"), "index");
        const SimContact *target = contactNamed(row->property("title").toString());
        QVERIFY(target);
        QSignalSpy pushed(Navigator::instance(), &Navigator::pushRequested);
        QVERIFY(click(row));
        QTRY_COMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().at(0).toUrl(), Routes::pageOf(QStringLiteral("contact")));
        // The expected map is built with Routes::propertiesOf for the contact route. Deletion is
        // true because this path came through the new-conversation button as an administrator.
        QVERIFY(sameProperties(pushed.first().at(1).toMap(),
                               Routes::propertiesOf(QStringLiteral("contact"),
                                                    {{QStringLiteral("workspace"),
                                                      QVariant::fromValue<QObject *>(m_workspace.data())},
                                                     {QStringLiteral("contactId"), target->id},
                                                     {QStringLiteral("deleteAllowed"), true}})));
        // Depth three here means the workspace, the contacts and the contact.
        QTRY_COMPARE(stack()->property("depth").toInt(), 3);
        // Cleared so the count below sees only the reload that follows going back.
        m_app.sim->clearRequests();
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        // Back on the contacts, the list must be fetched exactly once.
        QTRY_COMPARE(m_app.sim->answeredTo(QStringLiteral("GET"), kList).size(), 1);
    }

    // Ctrl+K finds a contact by name through the server, among the loaded conversations and the
    // screens; picked, it opens the contact (deleting it as the workspace's role allows).
    void quickSearchOpensAContact_data() {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("agent") << false;
    }
    void quickSearchOpensAContact() {
        QFETCH(bool, admin);
        QVERIFY(showWorkspace(admin));
        waitForWorkspace();
        QTest::keyClick(m_app.window.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(one(QStringLiteral("quickSearchField")));
        QTRY_VERIFY(one(QStringLiteral("quickSearchField"))->hasActiveFocus());
        // Name only, since the quick search is checked by contact name. The sort in names() makes
        // first() predictable.
        const QStringList pedro = names([](const SimContact &c) {
            return c.name.contains(QStringLiteral("pedro"), Qt::CaseInsensitive);
        });
        QVERIFY(!pedro.isEmpty());
        const SimContact *target = contactNamed(pedro.first());
        QVERIFY(target);
        type(QStringLiteral("pedro"));
        QQuickItem *row = nullptr;
        // The lambda is retried until a contact-kind row with the target's name appears. The
        // assignment inside the condition keeps that row for the click.
        QTRY_VERIFY((row = [&]() -> QQuickItem * {
            for (QQuickItem *r : all(QStringLiteral("quickSearchRow")))
                if (r->property("kind").toString() == QLatin1String("contact") &&
                    r->property("title").toString() == target->name)
                    return r;
            return nullptr;
        }()));
        QCOMPARE(m_app.sim->requestsTo(QStringLiteral("GET"), kSearch).size(), 1);
        // The single search request must carry the typed text as its q parameter.
        QCOMPARE(
            m_app.sim->requestsTo(QStringLiteral("GET"), kSearch).first().queryValue(QStringLiteral("q")),
            QStringLiteral("pedro"));
        QSignalSpy pushed(Navigator::instance(), &Navigator::pushRequested);
        QVERIFY(click(row));
        QTRY_COMPARE(pushed.size(), 1);
        // Picking a result closes the quick search.
        QTRY_VERIFY(!one(QStringLiteral("quickSearchField")));
        QCOMPARE(pushed.first().at(0).toUrl(), Routes::pageOf(QStringLiteral("contact")));
        QVERIFY(sameProperties(pushed.first().at(1).toMap(),
                               Routes::propertiesOf(QStringLiteral("contact"),
                                                    {{QStringLiteral("workspace"),
                                                      QVariant::fromValue<QObject *>(m_workspace.data())},
                                                     {QStringLiteral("contactId"), target->id},
                                                     {QStringLiteral("deleteAllowed"), admin}})));
        // The contact page sits directly on the workspace, so one Escape returns to depth one.
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    }
};

QTEST_MAIN(TestContactsView)
#include "tst_contactsview.moc"
