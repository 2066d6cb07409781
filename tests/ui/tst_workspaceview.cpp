// The workspace as the agent sees it: real QML and stores, the seeded simulator behind it.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "core/OpenConversation.h"
#include "models/ConversationFilterModel.h"
#include "models/ConversationListModel.h"
#include "screens/workspace/ConversationsScreen.h"
#include "screens/workspace/WorkspaceSelection.h"
#include "screens/workspace/WorkspaceTabs.h"
#include "services/AppServices.h"
#include "services/Notifications.h"
#include "services/Storage.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

// Drives the workspace screen through its real window: init brings each test function to the
// workspace with tiles shown and the stack idle, cleanup closes the app, and the helpers look
// items up by objectName under the window's content item on every call, so they always reflect the
// current item tree.
class TestWorkspaceView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;

    // Every match for the objectName, as TestSupport::visibleItems returns it; the search runs
    // anew on each call.
    QList<QQuickItem *> all(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name);
    }
    // QList::value(0) yields nullptr on an empty list, so !one(x) is how the tests check that
    // something has gone.
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    // The Navigator singleton's stack; its busy, depth and currentItem properties are what the
    // tests poll.
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    QQuickItem *page() const { return one(QStringLiteral("conversationsPage")); }
    // Null while conversationsPage is not found, so QTRY loops in init can poll this before the
    // page exists.
    ConversationsScreen *workspace() const {
        QQuickItem *p = page();
        return p ? p->findChild<ConversationsScreen *>() : nullptr;
    }
    // Rejects a null item first, so a failed lookup shows up as a failed check instead of a crash.
    void click(QQuickItem *item) {
        QVERIFY(item);
        // The stack takes no input while a screen slides in or out.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // clickWhenStill reports success as a bool, which is checked here.
        QVERIFY(TestSupport::clickWhenStill(m_app.window.get(), item));
    }
    // Opens the "Mais" menu and picks one of its entries.
    void more(const QString &entry) {
        // The entry only exists once the menu is open, hence the wait before openedMenu.
        click(one(QStringLiteral("moreButton")));
        QTRY_VERIFY(one(entry));
        openedMenu();
        // Menu entries are pressed as the keyboard or a screen reader would.
        QVERIFY(QMetaObject::invokeMethod(one(entry), "triggered"));
        // The entry disappearing shows that the menu closed after the action.
        QTRY_VERIFY(!one(entry));
    }
    // Titles in the order all() returns the items, compared against a fixed list by the menu test.
    QStringList sectionTitles() const {
        QStringList out;
        for (QQuickItem *title : all(QStringLiteral("menuSectionTitle")))
            out.append(title->property("text").toString());
        return out;
    }
    // The "Mais" menu takes no clicks until its opening transition has ended.
    void openedMenu() {
        // findChild searches the page's object tree, so the menu object is found whether or not it
        // is showing.
        QObject *menu = page()->findChild<QObject *>(QStringLiteral("moreMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
    }
    // The first card whose text equals the title exactly, or nullptr, which click() then rejects.
    QQuickItem *card(const QString &title) const {
        for (QQuickItem *c : all(QStringLiteral("menuCard")))
            if (c->property("text").toString() == title)
                return c;
        return nullptr;
    }
    // Each character is sent as one key through toLatin1, so only text whose Latin-1 and UTF-8
    // forms agree types as written; selectAllTakesTheTabAsShown picks its query under that same
    // test.
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window.get(), c.toLatin1());
    }
    // The height stays at 700; waiting for the page to reach the new width keeps the next step
    // from reading the old layout.
    void setWidth(int width) {
        m_app.window->resize(width, 700);
        QTRY_COMPARE(page()->width(), qreal(width));
    }
    // Counts the simulator's recorded GETs to account 1's conversations path since its last
    // clearRequests, so callers clear first and then count.
    qsizetype conversationLoads() const {
        return m_app.sim
            ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/conversations"))
            .size();
    }

private Q_SLOTS:
    // Runs once, before init opens the first workspace.
    void initTestCase() { AppStartup::prepareRuntime(); }
    // Each function begins on the workspace with its lists shown.
    void init() {
        QVERIFY(m_app.showWorkspace());
        // The first load from the simulator gets 10 s before the test gives up.
        QTRY_VERIFY_WITH_TIMEOUT(workspace() && !all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }
    // Closing here means the next init starts from a fresh showWorkspace.
    void cleanup() { m_app.close(); }

    // Account title and the "ao vivo" state both come from the seeded simulator; the live text
    // gets 10 s to appear.
    void showsTheSimulatorsConversations() {
        QTRY_VERIFY_WITH_TIMEOUT(!all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        QTRY_VERIFY(one(QStringLiteral("accountTitle")));
        QCOMPARE(one(QStringLiteral("accountTitle"))->property("text").toString(),
                 QStringLiteral("QAV Atendimento"));
        QTRY_COMPARE_WITH_TIMEOUT(one(QStringLiteral("liveText"))->property("text").toString(),
                                  QStringLiteral("ao vivo"), 10000);
    }

    // Widths 900, 899, 900 cross the threshold both ways: 900 gives wide (the test is >=), 899
    // gives narrow, and the right pane exists only while wide, showing paneEmpty since nothing is
    // open.
    void switchesLayoutAt900() {
        auto *page = one(QStringLiteral("conversationsPage"));
        QVERIFY(page);
        for (const int width : {900, 899, 900}) {
            m_app.window->resize(width, 700);
            const bool wide = width >= 900;
            QTRY_COMPARE(page->width(), qreal(width));
            QTRY_COMPARE(page->property("wide").toBool(), wide);
            QCOMPARE(bool(one(QStringLiteral("rightPane"))), wide);
            if (wide)
                QVERIFY(one(QStringLiteral("paneEmpty")));
        }
    }

    // The pane's conversation is the one on screen only while the pane is: below 900 px its
    // notifications must come back; widening shows it again.
    void paneConversationIsOpenOnlyWhileShown() {
        // 1100 px puts the clicked tile in the pane, not on a pushed screen.
        setWidth(1100);
        QTRY_VERIFY_WITH_TIMEOUT(!all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        click(all(QStringLiteral("conversationTile")).first());
        QTRY_VERIFY(workspace()->openConversationId() > 0);
        // Read only after the QTRY above has seen a positive id.
        const qint64 conv = workspace()->openConversationId();
        QTRY_COMPARE(OpenConversation::id(), std::optional<qint64>(conv));
        // At 899 the global id empties while the workspace still remembers conv, which is what
        // lets widening bring it back.
        setWidth(899);
        QTRY_COMPARE(OpenConversation::id(), std::optional<qint64>());
        QCOMPARE(workspace()->openConversationId(), conv);
        setWidth(1100);
        QTRY_COMPARE(OpenConversation::id(), std::optional<qint64>(conv));
        // Zero clears the pane, and with it the global id.
        workspace()->setOpenConversationId(0);
        QTRY_COMPARE(OpenConversation::id(), std::optional<qint64>());
    }

    // A click on a desktop notification opens its conversation: in the pane on a wide window,
    // as a screen of its own on a narrow one.
    void notificationClickOpensTheConversation() {
        setWidth(1100);
        // The tiles shown may be another tab's: the "Todos" list answers on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!workspace()->tabs()->list(WorkspaceTabs::kAll).isEmpty(), 10000);
        const qint64 conv =
            workspace()->tabs()->list(WorkspaceTabs::kAll).first()[QLatin1String("id")].toInteger();
        QVERIFY(conv > 0);
        // The signal is emitted directly on the services' notifications object, as a notification
        // click would.
        Q_EMIT m_app.services->notifications()->conversationActivated(conv);
        QTRY_COMPARE(workspace()->openConversationId(), conv);
        // Wide: opening in the pane pushes nothing, so the depth stays 1.
        QCOMPARE(stack()->property("depth").toInt(), 1);
        // Clearing the pane first lets the narrow case start with nothing open.
        workspace()->setOpenConversationId(0);

        setWidth(820);
        Q_EMIT m_app.services->notifications()->conversationActivated(conv);
        // Narrow: the same signal pushes a screen, so the depth becomes 2.
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QTRY_COMPARE(OpenConversation::id(), std::optional<qint64>(conv));
        // Escape pops the pushed screen; the busy waits keep the next resize from landing
        // mid-transition.
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        setWidth(1100);
    }

    // A notification for a conversation no list holds (one of a fila, hidden by "Sem fila"): the
    // bar names its contact as the server has it, in the pane and as a screen of its own.
    void notificationForAHiddenConversationNamesItsContact() {
        setWidth(1100);
        QTRY_VERIFY_WITH_TIMEOUT(!all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        qint64 conv = 0;
        qint64 contact = 0;
        // Takes the first admin-account conversation with a non-zero teamId; the conv == 0 guard
        // stops later matches from overwriting it.
        for (const SimConversation &c : m_app.sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.teamId != 0 && conv == 0) {
                conv = c.displayId;
                contact = c.contactId;
            }
        QVERIFY(conv > 0);
        QCOMPARE(workspace()->tabs()->conversationRecord(conv).size(), 1); // no list has it
        // The name as the simulator's own state holds it, which is what the bar must show.
        const QString name = m_app.sim->state().contact(SeedData::kAdminAccountId, contact)->name;
        // 1100 exercises the pane, 820 the pushed screen, with the same emitted signal.
        for (const int width : {1100, 820}) {
            setWidth(width);
            Q_EMIT m_app.services->notifications()->conversationActivated(conv);
            QTRY_VERIFY(one(QStringLiteral("contactName")));
            QTRY_COMPARE_WITH_TIMEOUT(one(QStringLiteral("contactName"))->property("text").toString(), name,
                                      10000);
            // Uses the list model's own initialOf, so the avatar letter is checked against the
            // same rule the tiles use.
            QCOMPARE(one(QStringLiteral("avatarInitial"))->property("text").toString(),
                     ConversationListModel::initialOf(name));
            // Wide: clearing the pane is enough; narrow: the pushed screen must be popped with
            // Escape before the next width.
            if (width >= 900) {
                workspace()->setOpenConversationId(0);
                continue;
            }
            QTRY_VERIFY(!stack()->property("busy").toBool());
            QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
            QTRY_COMPARE(stack()->property("depth").toInt(), 1);
            QTRY_VERIFY(!stack()->property("busy").toBool());
        }
        setWidth(1100);
    }

    // The host line must equal the simulator URL's authority, its host and port.
    void menuShowsTheAccountAndSearches() {
        setWidth(1100);
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        QCOMPARE(one(QStringLiteral("menuAccountName"))->property("text").toString(),
                 QStringLiteral("QAV Atendimento"));
        QCOMPARE(one(QStringLiteral("menuServerHost"))->property("text").toString(),
                 m_app.sim->baseUrl().authority());
        QTRY_VERIFY(one(QStringLiteral("menuSearch"))->hasActiveFocus());
        // The sections' list builds its rows once the opening dialog has its size.
        QTRY_COMPARE(sectionTitles(), (QStringList{QStringLiteral("ATENDIMENTO"), QStringLiteral("GESTÃO"),
                                                   QStringLiteral("CONTA")}));
        // Ten cards across the three sections with an empty search.
        QTRY_COMPARE(all(QStringLiteral("menuCard")).size(), 10);

        // "xyz" matches no card, so the empty-state item appears and no cards remain.
        type(QStringLiteral("xyz"));
        QTRY_VERIFY(one(QStringLiteral("menuNothingFound")));
        QVERIFY(all(QStringLiteral("menuCard")).isEmpty());
        // The search is cleared through its text property, not by keys.
        one(QStringLiteral("menuSearch"))->setProperty("text", QString());
        // Uppercase "SERV" still finds "Trocar servidor" and only it, so the search ignores case.
        type(QStringLiteral("SERV"));
        QTRY_COMPARE(all(QStringLiteral("menuCard")).size(), 1);
        QCOMPARE(all(QStringLiteral("menuCard")).first()->property("text").toString(),
                 QStringLiteral("Trocar servidor"));

        // "Conversas" only closes the menu; Escape closes it as well.
        one(QStringLiteral("menuSearch"))->setProperty("text", QString());
        QTRY_COMPARE(all(QStringLiteral("menuCard")).size(), 10);
        click(card(QStringLiteral("Conversas")));
        QTRY_VERIFY(!one(QStringLiteral("menuSearch")));
        // The stack's top item is still the one named gate, so the card pushed nothing.
        QCOMPARE(stack()->property("currentItem").value<QQuickItem *>()->objectName(),
                 QStringLiteral("gate"));
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("menuSearch")));
    }

    // A tap on the account's name opens the switcher: the accounts the profile lists, a search
    // that can find nothing, and the current account, which only closes it.
    void accountSwitcherFromTheTitle() {
        // The seeded profile lists two accounts, hence two rows.
        setWidth(1100);
        QTRY_VERIFY(one(QStringLiteral("accountTitle")));
        click(one(QStringLiteral("accountTitle")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch"))->hasActiveFocus());
        QCOMPARE(one(QStringLiteral("switcherHost"))->property("text").toString(),
                 m_app.sim->baseUrl().authority());
        QTRY_COMPARE(all(QStringLiteral("accountRow")).size(), 2);

        type(QStringLiteral("xyz"));
        QTRY_VERIFY(one(QStringLiteral("noAccountFound")));
        QVERIFY(all(QStringLiteral("accountRow")).isEmpty());
        one(QStringLiteral("accountSearch"))->setProperty("text", QString());
        QTRY_COMPARE(all(QStringLiteral("accountRow")).size(), 2);

        // Kept to show afterwards that picking the current account left the same session object in
        // place.
        AccountSession *session = workspace()->session();
        QQuickItem *current = nullptr;
        for (QQuickItem *row : all(QStringLiteral("accountRow")))
            if (row->property("current").toBool())
                current = row;
        QVERIFY(current);
        QCOMPARE(current->property("name").toString(), QStringLiteral("QAV Atendimento"));
        click(current);
        QTRY_VERIFY(!one(QStringLiteral("accountSearch")));
        QCOMPARE(workspace()->session(), session);

        click(one(QStringLiteral("accountTitle")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("accountSearch")));
    }

    // The switcher with keys alone: the highlight follows the arrows, Up from the first row goes
    // back to the search, and Enter in the search takes the first match.
    void accountSwitcherWithKeys() {
        setWidth(1100);
        // Names of the rows whose highlighted property is set, in row order.
        const auto highlighted = [this] {
            QStringList out;
            for (QQuickItem *row : all(QStringLiteral("accountRow")))
                if (row->property("highlighted").toBool())
                    out.append(row->property("name").toString());
            return out;
        };
        // The active-focus item's name only when it is an accountRow, otherwise an empty string.
        const auto focusedRow = [this] {
            QQuickItem *item = m_app.window->activeFocusItem();
            return item && item->objectName() == QLatin1String("accountRow")
                       ? item->property("name").toString()
                       : QString();
        };
        const QString admin = QStringLiteral("QAV Atendimento");
        const QString agent = QStringLiteral("Loja Vozu");
        // The id property is a QML number, so it is compared as a double; the test starts on the
        // admin account.
        QTRY_COMPARE(workspace()->property("accountId").toDouble(), double(SeedData::kAdminAccountId));
        click(one(QStringLiteral("accountTitle")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch"))->hasActiveFocus());
        QTRY_COMPARE(all(QStringLiteral("accountRow")).size(), 2);
        // No row is highlighted while the search has focus.
        QCOMPARE(highlighted(), QStringList());

        // Down, Down, Down, Up, Up traces admin, agent, agent, admin, then back to the search.
        QTest::keyClick(m_app.window.get(), Qt::Key_Down);
        QTRY_COMPARE(focusedRow(), admin);
        QCOMPARE(highlighted(), QStringList{admin});
        QTest::keyClick(m_app.window.get(), Qt::Key_Down);
        QCOMPARE(focusedRow(), agent);
        QCOMPARE(highlighted(), QStringList{agent});
        QTest::keyClick(m_app.window.get(), Qt::Key_Down); // the last row stays
        QCOMPARE(highlighted(), QStringList{agent});
        QTest::keyClick(m_app.window.get(), Qt::Key_Up);
        QCOMPARE(highlighted(), QStringList{admin});
        QTest::keyClick(m_app.window.get(), Qt::Key_Up);
        QTRY_VERIFY(one(QStringLiteral("accountSearch"))->hasActiveFocus());
        QCOMPARE(highlighted(), QStringList());
        // Down from the search starts at the first row again.
        QTest::keyClick(m_app.window.get(), Qt::Key_Down);
        QTRY_COMPARE(focusedRow(), admin);
        QTest::keyClick(m_app.window.get(), Qt::Key_Up);
        QTRY_VERIFY(one(QStringLiteral("accountSearch"))->hasActiveFocus());

        // Enter with nothing found does nothing.
        type(QStringLiteral("xyz"));
        QTRY_VERIFY(one(QStringLiteral("noAccountFound")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Return);
        // Nothing becomes true here, so a short fixed wait gives Return time to act before
        // checking the switcher is still open.
        QTest::qWait(100);
        QVERIFY(one(QStringLiteral("accountSearch")));
        one(QStringLiteral("accountSearch"))->setProperty("text", QString());

        // "loja" leaves only "Loja Vozu", so Return takes that row and the workspace moves to the
        // agent account.
        type(QStringLiteral("loja"));
        QTRY_COMPARE(all(QStringLiteral("accountRow")).size(), 1);
        QTest::keyClick(m_app.window.get(), Qt::Key_Return);
        QTRY_VERIFY(!one(QStringLiteral("accountSearch")));
        QTRY_COMPARE(workspace()->property("accountId").toDouble(), double(SeedData::kAgentAccountId));
        QTRY_COMPARE(one(QStringLiteral("accountTitle"))->property("text").toString(), agent);

        // And back with the rows: Enter on the highlighted one.
        click(one(QStringLiteral("accountTitle")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch")));
        QTRY_VERIFY(one(QStringLiteral("accountSearch"))->hasActiveFocus());
        QTRY_COMPARE(all(QStringLiteral("accountRow")).size(), 2);
        QTest::keyClick(m_app.window.get(), Qt::Key_Down);
        QTRY_COMPARE(focusedRow(), admin);
        QTest::keyClick(m_app.window.get(), Qt::Key_Return);
        QTRY_VERIFY(!one(QStringLiteral("accountSearch")));
        QTRY_COMPARE(workspace()->property("accountId").toDouble(), double(SeedData::kAdminAccountId));
        QTRY_VERIFY_WITH_TIMEOUT(!all(QStringLiteral("conversationTile")).isEmpty(), 10000);
    }

    // A screen this version does not have yet opens the stand-in page under its own title; the
    // back button and Escape both lead back to the workspace.
    void menuEntriesWithoutTheirScreenYet_data() {
        // Each row names a menu entry and whether Escape, instead of the back button, leaves the
        // page.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("escape");
        QTest::newRow("Ajustes, back button") << "Ajustes" << false;
        QTest::newRow("Ajustes, Escape") << "Ajustes" << true;
    }
    void menuEntriesWithoutTheirScreenYet() {
        QFETCH(QString, entry);
        QFETCH(bool, escape);
        setWidth(1100);
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        // The first four letters lowercased narrow the cards, e.g. "Ajustes" becomes "ajus".
        type(entry.left(4).toLower());
        QTRY_VERIFY(card(entry));
        click(card(entry));
        QTRY_VERIFY(!one(QStringLiteral("menuSearch")));
        // The entry's page is pushed over the workspace, hence depth 2.
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QTRY_VERIFY(one(QStringLiteral("unavailablePage")));
        QCOMPARE(one(QStringLiteral("unavailableTitle"))->property("text").toString(), entry);
        QCOMPARE(one(QStringLiteral("unavailableText"))->property("text").toString(),
                 QStringLiteral("Esta tela ainda não está disponível nesta versão do QAV VOZU."));
        if (escape)
            QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        else
            click(one(QStringLiteral("backButton")));
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(!one(QStringLiteral("unavailablePage")));
        QTRY_VERIFY(page());
    }

    // "Trocar conta" is the workspace's own: the menu closes, no screen is pushed.
    void switchingAccountPushesNothing() {
        // "trocar c" keeps "Trocar conta" while dropping "Trocar servidor", which shares the word
        // "Trocar".
        setWidth(1100);
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        type(QStringLiteral("trocar c"));
        QTRY_VERIFY(card(QStringLiteral("Trocar conta")));
        click(card(QStringLiteral("Trocar conta")));
        QTRY_VERIFY(!one(QStringLiteral("menuSearch")));
        // Depth 1 and the page still present show that nothing was pushed.
        QCOMPARE(stack()->property("depth").toInt(), 1);
        QVERIFY(page());
        // It opens the account switcher over the workspace.
        QTRY_VERIFY(one(QStringLiteral("accountSearch")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("accountSearch")));
    }

    void availabilityChangesAndComesBackOnFailure() {
        ConversationsScreen *screen = workspace();
        QVERIFY(screen);
        QTRY_COMPARE(screen->availability()->value(), QStringLiteral("online"));
        const QString path = QStringLiteral("/api/v1/profile/availability");
        // Cleared so the POST counts below start at zero.
        m_app.sim->clearRequests();

        // From the menu's chip: the menu closes and the sheet opens.
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("availabilityChip")));
        QCOMPARE(one(QStringLiteral("availabilityChip"))->property("text").toString(),
                 QStringLiteral("Disponível"));
        click(one(QStringLiteral("availabilityChip")));
        // Three options, and the menu's search gone, show that the menu closed as the sheet
        // opened.
        QTRY_COMPARE(all(QStringLiteral("availabilityOption")).size(), 3);
        QVERIFY(!one(QStringLiteral("menuSearch")));
        click(all(QStringLiteral("availabilityOption")).at(1));
        // Checked without waiting: the value changes locally before the POST is counted.
        QCOMPARE(screen->availability()->value(), QStringLiteral("busy"));
        QTRY_VERIFY(all(QStringLiteral("availabilityOption")).isEmpty());
        QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 1);

        click(one(QStringLiteral("moreButton")));
        QTRY_VERIFY(one(QStringLiteral("myStatusItem")));
        // The "Mais" menu must have finished opening before its status entry is triggered.
        openedMenu();
        QCOMPARE(one(QStringLiteral("myStatusItem"))->property("text").toString(),
                 QStringLiteral("Meu status: Ocupado"));

        // A refusal from the server brings back the previous value.
        m_app.sim->script(QStringLiteral("POST"), path, SimFault::status(500), 1);
        QVERIFY(QMetaObject::invokeMethod(one(QStringLiteral("myStatusItem")), "triggered"));
        QTRY_COMPARE(all(QStringLiteral("availabilityOption")).size(), 3);
        click(all(QStringLiteral("availabilityOption")).at(2));
        // Offline shows at once, then the refused POST restores busy along with its color.
        QCOMPARE(screen->availability()->value(), QStringLiteral("offline"));
        QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 2);
        QTRY_COMPARE(screen->availability()->value(), QStringLiteral("busy"));
        QCOMPARE(screen->availability()->color(), QColor::fromRgba(0xFFF59E0B));
        QTRY_VERIFY(all(QStringLiteral("availabilityOption")).isEmpty());
    }

    void collapsingTheList() {
        setWidth(1100);
        QVERIFY(one(QStringLiteral("listColumn")));
        // Collapsing the list lets the right pane take the whole page width.
        more(QStringLiteral("collapseListItem"));
        QTRY_VERIFY(!one(QStringLiteral("listColumn")));
        QTRY_COMPARE(one(QStringLiteral("rightPane"))->width(), page()->width());
        // The empty pane offers the way back.
        click(one(QStringLiteral("paneShowListButton")));
        QTRY_VERIFY(one(QStringLiteral("listColumn")));
        QCOMPARE(one(QStringLiteral("listColumn"))->width(), 350.0);

        // The one-pane layout has neither entry, and always shows the list.
        page()->setProperty("listVisible", false);
        setWidth(820);
        QVERIFY(one(QStringLiteral("listColumn")));
        click(one(QStringLiteral("moreButton")));
        QTRY_VERIFY(one(QStringLiteral("myStatusItem")));
        QVERIFY(!one(QStringLiteral("collapseListItem")));
        QVERIFY(!one(QStringLiteral("fullscreenItem")));
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("myStatusItem")));
        // Restored for the tests that follow.
        page()->setProperty("listVisible", true);
    }

    void fullScreenToggles() {
        setWidth(1100);
        more(QStringLiteral("fullscreenItem"));
        // Visibility is polled because the window state changes asynchronously.
        QTRY_COMPARE(m_app.window->visibility(), QWindow::FullScreen);
        QVERIFY(page()->property("fullscreen").toBool());
        // The entry now offers the way back (the offscreen screen may be too narrow to show it).
        QObject *entry = page()->findChild<QObject *>(QStringLiteral("fullscreenItem"));
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Sair da tela cheia"));
        // toggleFullscreen is invoked directly, not through the menu.
        QVERIFY(QMetaObject::invokeMethod(page(), "toggleFullscreen"));
        QTRY_VERIFY(m_app.window->visibility() != QWindow::FullScreen);
        QVERIFY(!page()->property("fullscreen").toBool());
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Tela cheia"));
        // showNormal plus setWidth return the window to the size the other tests expect.
        m_app.window->showNormal();
        setWidth(1100);
    }

    // "Selecionar todos" takes exactly the rows of the tab on screen as filtered (the "me" tab's
    // own filter and the search), in their order, in place of what was picked elsewhere; the
    // bar's count says how many.
    void selectAllTakesTheTabAsShown_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("search");
        QTest::newRow("Meus") << 0 << false;
        QTest::newRow("Meus, searched") << 0 << true;
        QTest::newRow("Todos, searched") << 2 << true;
        QTest::newRow("Todos") << 2 << false;
    }
    void selectAllTakesTheTabAsShown() {
        QFETCH(int, tab);
        QFETCH(bool, search);
        setWidth(1100);
        ConversationsScreen *screen = workspace();
        QVERIFY(screen);
        // Tab 0 reads the mine model; every other tab here reads the all model.
        ConversationListModel *source = tab == 0 ? screen->tabs()->mine() : screen->tabs()->all();
        // At least three records so a search can keep some rows but not all.
        QTRY_VERIFY_WITH_TIMEOUT(source->records().size() >= 3, 10000);
        const qint64 agent = qint64(screen->property("agentId").toDouble());
        // The ids expected on screen, in model order: tab 0 also keeps only the agent's own, and
        // each must match the query; doubles match how the selection's idList holds them.
        const auto shownFor = [&](const QString &query) {
            QVariantList out;
            for (const QJsonObject &r : source->records())
                if ((tab != 0 || conversation::assigneeId(r) == agent) &&
                    ConversationFilterModel::matches(r, query))
                    out.append(double(conversation::id(r)));
            return out;
        };
        // A search that keeps some rows of the tab but not all of them.
        QString query;
        // Takes the first contact's first word, lowercased, that types cleanly and keeps between
        // one row and all but one; e.g. with 5 rows shown, a word matching 2 is taken.
        if (search) {
            for (const QJsonObject &r : source->records()) {
                const QString word = conversation::contactName(r).section(QLatin1Char(' '), 0, 0).toLower();
                const qsizetype kept = shownFor(word).size();
                if (!word.isEmpty() && word.toLatin1() == word.toUtf8() && kept > 0 &&
                    kept < shownFor(QString()).size()) {
                    query = word;
                    break;
                }
            }
            QVERIFY(!query.isEmpty());
            click(one(QStringLiteral("searchButton")));
            QTRY_VERIFY(one(QStringLiteral("searchField")));
            QTRY_VERIFY(one(QStringLiteral("searchField"))->hasActiveFocus());
            type(query);
        }
        // The tab is set through the bar's currentIndex property after the query is typed.
        one(QStringLiteral("workspaceTabBar"))->setProperty("currentIndex", tab);
        const QVariantList shown = shownFor(query);
        QVERIFY(!shown.isEmpty());

        // Picked elsewhere first: a conversation of another tab that this one does not show.
        WorkspaceSelection *selection = screen->selection();
        qint64 elsewhere = 0;
        // The loop keeps the last unassigned conversation this tab does not show; with none, the
        // first shown id is used instead.
        for (const QJsonObject &r : screen->tabs()->unassigned()->records())
            if (!shown.contains(double(conversation::id(r))))
                elsewhere = conversation::id(r);
        selection->enter(double(elsewhere > 0 ? elsewhere : shown.first().toLongLong()));
        QTRY_VERIFY(one(QStringLiteral("selectAll")));
        click(one(QStringLiteral("selectAll")));
        // The selection must equal the shown ids exactly, in order, with the earlier pick gone.
        QTRY_COMPARE(selection->idList(), shown);
        QCOMPARE(one(QStringLiteral("selectionTitle"))->property("text").toString(),
                 QStringLiteral("%1 selecionada(s)").arg(shown.size()));
        // The tiles on screen show it.
        QTRY_VERIFY(!all(QStringLiteral("conversationTile")).isEmpty());
        // Only tiles whose id is among the shown ones are checked for the selected state.
        for (QQuickItem *tile : all(QStringLiteral("conversationTile")))
            if (shown.contains(tile->property("conversationId")))
                QVERIFY(tile->property("selected").toBool());

        // Closes selection and the search, then returns to tab 0 for the next data row.
        click(one(QStringLiteral("selectionClose")));
        QTRY_VERIFY(!selection->selecting());
        if (search) {
            click(one(QStringLiteral("searchButton")));
            QTRY_VERIFY(!one(QStringLiteral("searchField")));
        }
        one(QStringLiteral("workspaceTabBar"))->setProperty("currentIndex", 0);
    }

    void closingAPushedConversationReloadsTheTabs() {
        workspace()->setReloadDelay(std::chrono::hours(1)); // live events must not reload here
        // Narrow so the tile opens as a pushed screen, not in the pane.
        setWidth(820);
        QTRY_VERIFY(!all(QStringLiteral("conversationTile")).isEmpty());
        click(all(QStringLiteral("conversationTile")).first());
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // Cleared after the push so the counted loads come only from closing the screen.
        m_app.sim->clearRequests();
        QCOMPARE(conversationLoads(), 0);
        QTest::keyClick(m_app.window.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        // Closing the pushed conversation leads to three GETs of the conversations path.
        QTRY_COMPARE(conversationLoads(), 3);
    }

    void switchingServerEndsTheWorkspace() {
        // A conversation still on top when the workspace is replaced reloads nothing.
        setWidth(820);
        // Narrow, so the tile pushes a conversation screen over the workspace.
        click(all(QStringLiteral("conversationTile")).first());
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        m_app.sim->clearRequests();
        // replaceAll leaves the servers page as the only item on the stack.
        Navigator::instance()->replaceAll(QStringLiteral("servers"));
        QTRY_COMPARE(stack()->property("currentItem").value<QQuickItem *>()->objectName(),
                     QStringLiteral("serversPage"));
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        // Loads would arrive asynchronously, so a fixed wait comes before checking that none did.
        QTest::qWait(300);
        QCOMPARE(conversationLoads(), 0);

        // Again into the account, then out through the menu.
        m_app.window->resize(1100, 700);
        QTRY_VERIFY(one(QStringLiteral("accountLine")));
        click(one(QStringLiteral("accountLine")));
        QTRY_VERIFY(page());
        QTRY_VERIFY(!stack()->property("busy").toBool());
        click(one(QStringLiteral("menuButton")));
        QTRY_COMPARE(all(QStringLiteral("menuCard")).size(), 10);
        // The account section sits below the fold of the full menu.
        type(QStringLiteral("serv"));
        QTRY_COMPARE(all(QStringLiteral("menuCard")).size(), 1);
        click(card(QStringLiteral("Trocar servidor")));
        // Leaving through the menu also ends with the servers page alone on the stack and no
        // workspace page.
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_COMPARE(stack()->property("currentItem").value<QQuickItem *>()->objectName(),
                     QStringLiteral("serversPage"));
        QTRY_VERIFY(!page());
        QTRY_VERIFY(!one(QStringLiteral("menuSearch")));
    }
};

QTEST_MAIN(TestWorkspaceView)
#include "tst_workspaceview.moc"
