// The administration screens as the agent reaches them: from the workspace menu, with the
// keyboard and the mouse, over the seeded simulator.
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/canned/CannedScreen.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/teams/TeamsScreen.h"
#include "screens/workspace/ConversationsScreen.h"
#include "screens/workspace/WorkspaceTabs.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Both QML plugins are imported into this test binary so that their QML modules resolve when the
// window loads its pages.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

class TestAdminView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;

    // Every lookup in these tests goes through here: the items named `name` as
    // TestSupport::visibleItems returns them, searched from the window's content item.
    QList<QQuickItem *> all(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name);
    }
    // value(0) gives nullptr on an empty list, so callers can test for absence, as in
    // QTRY_VERIFY(!one(...)), without indexing an empty list.
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    // Items of open popups, which live in the window's overlay under the content item.
    QQuickItem *popupItem(const QString &name) const { return one(name); }
    // The text of the shown item with this name; empty while there is none.
    QString textOf(const QString &name) const {
        QQuickItem *item = one(name);
        // A missing item and an item with empty text both give an empty string, so comparing
        // against QString() cannot tell them apart.
        return item ? item->property("text").toString() : QString();
    }
    // The tests read the stack's "busy" and "depth" properties throughout. As they assert it,
    // depth 1 is the workspace, 2 an admin screen and 3 a list opened from one of its rows.
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    ConversationsScreen *workspace() const {
        QQuickItem *p = one(QStringLiteral("conversationsPage"));
        // findChild searches the page's QObject children recursively. The result is nullptr until
        // both the page and its screen exist, and init waits for that.
        return p ? p->findChild<ConversationsScreen *>() : nullptr;
    }
    void click(QQuickItem *item) {
        // A failed check in this helper returns only from the helper. The failure is still
        // recorded for the running test.
        QVERIFY(item);
        // Waiting until the stack is not busy keeps the click from landing while pages are still
        // moving in or out.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(TestSupport::clickWhenStill(m_app.window.get(), item));
    }
    // Keys go to the window, so they reach whatever item holds active focus at that moment.
    void key(Qt::Key k) { QTest::keyClick(m_app.window.get(), k); }
    void type(const QString &text) {
        // Each character is sent as its own key click through toLatin1(), so search filters react
        // once per keystroke. The texts typed here are plain ASCII.
        for (const QChar c : text)
            QTest::keyClick(m_app.window.get(), c.toLatin1());
    }
    QQuickItem *focused() const { return m_app.window->activeFocusItem(); }
    CannedScreen *canned() const {
        QQuickItem *p = one(QStringLiteral("cannedPage"));
        return p ? p->findChild<CannedScreen *>() : nullptr;
    }
    // Row titles come back in the order the items are found, so comparing against a list built
    // from the simulator's state also checks their order.
    QStringList rowTitles() const {
        QStringList out;
        for (QQuickItem *row : all(QStringLiteral("cannedRow")))
            out.append(row->property("title").toString());
        return out;
    }
    // Returns the first row with exactly this title, or nullptr if there is none. An empty title
    // matches a row whose title is empty, which untitledLabelOpensItsForm relies on.
    QQuickItem *rowTitled(const QString &name, const QString &title) const {
        for (QQuickItem *row : all(name))
            if (row->property("title").toString() == title)
                return row;
        return nullptr;
    }
    // Only requests the simulator has answered are counted, so the number rises only once a reload
    // of the list has actually been served.
    int filtersSent() const {
        return int(m_app.sim
                       ->answeredTo(QStringLiteral("POST"),
                                    QStringLiteral("/api/v1/accounts/1/conversations/filter"))
                       .size());
    }
    void openCanned() {
        // The screen receives the workspace as a QVariant-wrapped pointer. open() must return
        // true, or the helper stops here.
        QVERIFY(Navigator::instance()->open(
            QStringLiteral("canned"), {{QStringLiteral("workspace"), QVariant::fromValue(workspace())}}));
        // The screen, at least one row and an idle stack are all awaited, so every test starts
        // from a loaded list that is not moving.
        QTRY_VERIFY(canned());
        QTRY_VERIFY(!all(QStringLiteral("cannedRow")).isEmpty());
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }

    TeamsScreen *teams() const {
        QQuickItem *p = one(QStringLiteral("teamsPage"));
        return p ? p->findChild<TeamsScreen *>() : nullptr;
    }
    void openTeams() {
        // Opens the teams screen the same way openCanned opens its screen: the workspace is passed
        // along, then the screen, its first rows and an idle stack are awaited.
        QVERIFY(Navigator::instance()->open(
            QStringLiteral("teams"), {{QStringLiteral("workspace"), QVariant::fromValue(workspace())}}));
        QTRY_VERIFY(teams());
        QTRY_VERIFY(!all(QStringLiteral("teamRow")).isEmpty());
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }
    QQuickItem *teamRow(const QString &name) const {
        for (QQuickItem *row : all(QStringLiteral("teamRow")))
            if (row->property("title").toString() == name)
                return row;
        return nullptr;
    }
    // Each agent row of the open sheet: ticked or not.
    QList<bool> ticks() const {
        // The order follows the member rows as found, so an index in the result matches the row
        // reached by pressing Down that many times from the first.
        QList<bool> out;
        for (QQuickItem *row : all(QStringLiteral("memberRow")))
            out.append(row->property("checked").toBool());
        return out;
    }
    qsizetype memberSaves() const {
        // The path is a regular expression in which \d+ stands for any team id. These are requests
        // sent, whether or not they have been answered.
        return m_app.sim
            ->requestsTo(QStringLiteral("PATCH"),
                         QStringLiteral("/api/v1/accounts/1/teams/\\d+/team_members"))
            .size();
    }
    // Every request answered and handled, so none is left in flight at the end.
    void settle() {
        // Waits until every request the simulator has received has been answered.
        QTRY_COMPARE(m_app.sim->answered().size(), m_app.sim->requests().size());
        // When the teams screen is shown, its own requests and its members' requests must also
        // drain, so no reply can arrive after the test has moved on.
        if (TeamsScreen *screen = teams()) {
            QTRY_VERIFY(screen->requests()->busyMap().isEmpty());
            QTRY_VERIFY(screen->members()->requests()->busyMap().isEmpty());
        }
    }

private Q_SLOTS:
    // Runs once, before the first test.
    void initTestCase() { AppStartup::prepareRuntime(); }
    void init() {
        // Each test starts from a freshly shown workspace. The wait of up to 10 s covers the first
        // load of the seeded conversations.
        QVERIFY(m_app.showWorkspace());
        QTRY_VERIFY_WITH_TIMEOUT(workspace() && !all(QStringLiteral("conversationTile")).isEmpty(), 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }
    // The window is closed after every test, so the next init shows a new one.
    void cleanup() { m_app.close(); }

    // From the menu to the screen and back: the rows are the account's, "/" before each code.
    void opensFromTheMenu() {
        // The menu's search field appears once the menu is open, and typing "resp" narrows the
        // cards.
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        type(QStringLiteral("resp"));
        QQuickItem *entry = nullptr;
        // QTRY_VERIFY runs the lambda again on each retry, reassigning entry, until the card whose
        // text is exactly "Respostas" is shown.
        QTRY_VERIFY((entry = [&] {
            for (QQuickItem *c : all(QStringLiteral("menuCard")))
                if (c->property("text").toString() == QStringLiteral("Respostas"))
                    return c;
            return static_cast<QQuickItem *>(nullptr);
        }()));
        click(entry);
        QTRY_VERIFY(canned());
        QTRY_VERIFY(!all(QStringLiteral("cannedRow")).isEmpty());
        QCOMPARE(textOf(QStringLiteral("listTitle")), QStringLiteral("Respostas prontas"));
        // The expected titles are built from the simulator's state for account 1, in stored order,
        // each with "/" before the short code: short code "boleto" gives "/boleto".
        QStringList expected;
        for (const SimCannedResponse &c : m_app.sim->state().cannedResponses)
            if (c.accountId == 1)
                expected.append(QLatin1Char('/') + c.shortCode);
        QTRY_COMPARE(rowTitles(), expected);
        // Escape on the screen pops it, so the stack returns to the workspace alone at depth 1.
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    }

    // The search field has the keyboard first; Down enters the rows, Enter opens the current
    // one's form, Escape closes the form and then the screen.
    void keyboard() {
        openCanned();
        // The search field holds focus as soon as the screen opens. Typing "boleto" then leaves
        // exactly the one matching row.
        QTRY_COMPARE(focused(), one(QStringLiteral("searchField")));
        type(QStringLiteral("boleto"));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("/boleto")});
        // Down moves focus from the field into the list, with the first row as current.
        key(Qt::Key_Down);
        QQuickItem *list = one(QStringLiteral("recordList"));
        QTRY_VERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        // Return opens the form for the current row in edit mode, filled from that record.
        key(Qt::Key_Return);
        QTRY_VERIFY(popupItem(QStringLiteral("formSave")));
        QTRY_COMPARE(canned()->form()->value(QStringLiteral("shortCode")), QStringLiteral("boleto"));
        QVERIFY(canned()->form()->editing());
        // The first Escape closes only the form, so the screen stays at depth 2. The second Escape
        // closes the screen.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popupItem(QStringLiteral("formSave")));
        QCOMPARE(stack()->property("depth").toInt(), 2);
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    }

    // A new response through the dialog: typed, saved with the button, the dialog closes and the
    // list shows it; a failed save leaves the dialog open with the sentence and the typed text.
    void createThroughTheDialog() {
        openCanned();
        // A new response's form opens empty, with focus in the short-code field.
        click(one(QStringLiteral("addButton")));
        QTRY_VERIFY(popupItem(QStringLiteral("formSave")));
        QTRY_COMPARE(focused(), popupItem(QStringLiteral("field_shortCode")));
        // The short code of an existing response: the server refuses it.
        type(QStringLiteral("boleto"));
        // Saving with the content empty shows the field's error, and no POST reaches the
        // simulator: the check happens before any request.
        click(popupItem(QStringLiteral("formSave")));
        QTRY_COMPARE(textOf(QStringLiteral("error_content")), QStringLiteral("Preencha este campo."));
        QCOMPARE(
            m_app.sim
                ->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/accounts/1/canned_responses"))
                .size(),
            0);
        // Once something is typed in the content field, its error goes away.
        click(popupItem(QStringLiteral("field_content")));
        type(QStringLiteral("Segunda via"));
        QTRY_VERIFY(!popupItem(QStringLiteral("error_content")));
        // With both fields filled, the save reaches the server. A 422 answer shows the failure
        // sentence while the typed values stay in their fields.
        click(popupItem(QStringLiteral("formSave")));
        QTRY_COMPARE(textOf(QStringLiteral("formFailure")), QStringLiteral("Falha ao criar resposta (422)."));
        QCOMPARE(textOf(QStringLiteral("field_shortCode")), QStringLiteral("boleto"));
        QCOMPARE(textOf(QStringLiteral("field_content")), QStringLiteral("Segunda via"));

        click(popupItem(QStringLiteral("field_shortCode")));
        // Typing "2" after clicking into the field turns the short code into "boleto2", which the
        // server accepts.
        type(QStringLiteral("2"));
        click(popupItem(QStringLiteral("formSave")));
        // On success the dialog closes, the list gains the new row and a toast confirms it.
        QTRY_VERIFY(!popupItem(QStringLiteral("formSave")));
        QTRY_VERIFY(rowTitles().contains(QStringLiteral("/boleto2")));
        QTRY_COMPARE(textOf(QStringLiteral("toast")), QStringLiteral("Resposta criada"));
    }

    // The labels screen from the menu: a row per label of the account, its counts once they have
    // arrived ("contando…" before).
    void labelsFromTheMenu() {
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        // Typing "marc" narrows the menu to the card for the labels screen.
        type(QStringLiteral("marc"));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = [&] {
            for (QQuickItem *c : all(QStringLiteral("menuCard")))
                if (c->property("text").toString() == QStringLiteral("Marcadores"))
                    return c;
            return static_cast<QQuickItem *>(nullptr);
        }()));
        click(entry);
        QTRY_VERIFY(one(QStringLiteral("labelsPage")));
        QStringList expected;
        // The expected titles are account 1's labels in the simulator's stored order.
        for (const SimLabel &l : m_app.sim->state().labels)
            if (l.accountId == 1)
                expected.append(l.title);
        // The seeded data must hold labels, or the comparisons below would pass on an empty list.
        QTRY_VERIFY(!expected.isEmpty());
        // The test waits for the row count first, then compares the titles in order.
        QTRY_COMPARE(int(all(QStringLiteral("labelRow")).size()), int(expected.size()));
        QStringList titles;
        for (QQuickItem *row : all(QStringLiteral("labelRow")))
            titles.append(row->property("title").toString());
        QCOMPARE(titles, expected);
        // Each count arrives on its own, so the test waits until every row's subtitle ends in "
        // contatos" rather than the waiting text.
        QTRY_VERIFY([&] {
            for (QQuickItem *row : all(QStringLiteral("labelRow")))
                if (!row->property("subtitle").toString().endsWith(QStringLiteral(" contatos")))
                    return false;
            return true;
        }());
    }

    // The agents from the keyboard: a row shows the dot and the chip as the agent is; Enter on a
    // row opens their conversations, a click on one of those opens it with its own status
    // (a resolved one as resolved), and closing it reloads the list.
    void agentConversationsOpenWithTheirStatus() {
        // Carla stays online whether or not she is connected; Bruno is "busy".
        for (SimMembership &m : m_app.sim->state().memberships)
            if (m.accountId == 1 && m.userId == 3) {
                // The membership is changed in the simulator before the screen opens, so its first
                // load already shows that agent as online and not set to go offline on its own.
                m.autoOffline = false;
                m.availability = QStringLiteral("online");
            }
        // Opens the agents screen, passing the workspace as the other admin screens receive it.
        QVERIFY(Navigator::instance()->open(
            QStringLiteral("agents"), {{QStringLiteral("workspace"), QVariant::fromValue(workspace())}}));
        QTRY_VERIFY(rowTitled(QStringLiteral("agentRow"), QStringLiteral("Diego Rocha")));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QCOMPARE(textOf(QStringLiteral("listTitle")), QStringLiteral("Agentes"));
        // One seeded agent carries the "pendente" chip. The next checks find another with no chip
        // and shown online, and a third not online.
        QCOMPARE(
            rowTitled(QStringLiteral("agentRow"), QStringLiteral("Diego Rocha"))->property("chip").toString(),
            QStringLiteral("pendente"));
        QCOMPARE(rowTitled(QStringLiteral("agentRow"), QStringLiteral("Carla Mendes"))
                     ->property("chip")
                     .toString(),
                 QString());
        QVERIFY(rowTitled(QStringLiteral("agentRow"), QStringLiteral("Carla Mendes"))
                    ->property("online")
                    .toBool());
        QVERIFY(!rowTitled(QStringLiteral("agentRow"), QStringLiteral("Bruno Lima"))
                     ->property("online")
                     .toBool());

        // The search field has focus on open. The typed text leaves one row, and Down then Return
        // opens that agent's conversations as a new page.
        QTRY_COMPARE(focused(), one(QStringLiteral("searchField")));
        type(QStringLiteral("carla"));
        QTRY_COMPARE(int(all(QStringLiteral("agentRow")).size()), 1);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_VERIFY(one(QStringLiteral("conversationsOfPage")));
        QTRY_COMPARE(textOf(QStringLiteral("listTitle")), QStringLiteral("Atendimentos · Carla Mendes"));
        QQuickItem *resolved = nullptr;
        // The lambda is retried until a listed conversation with status "resolved" has loaded.
        QTRY_VERIFY((resolved = [&] {
            for (QQuickItem *row : all(QStringLiteral("conversationOfRow")))
                if (row->property("status").toString() == QStringLiteral("resolved"))
                    return row;
            return static_cast<QQuickItem *>(nullptr);
        }()));
        // The contact, the id and the number of filter loads are taken before opening, to compare
        // against afterwards.
        const QString contact = resolved->property("title").toString();
        const qint64 id = resolved->property("recordId").toLongLong();
        const int loads = filtersSent();
        click(resolved);
        QTRY_VERIFY(one(QStringLiteral("conversationView")));
        // The conversation view exposes its ConversationScreen through its "screen" property. The
        // opened conversation must carry the listed row's status and contact.
        auto *opened =
            one(QStringLiteral("conversationView"))->property("screen").value<ConversationScreen *>();
        QVERIFY(opened);
        QCOMPARE(opened->convStatus(), QStringLiteral("resolved"));
        QCOMPARE(opened->contactName(), contact);
        QTRY_VERIFY(!opened->loading());
        // It opened from the listed record, not from one read again.
        QVERIFY(m_app.sim
                    ->requestsTo(QStringLiteral("GET"),
                                 QStringLiteral("/api/v1/accounts/1/conversations/%1").arg(id))
                    .isEmpty());
        // Closing the conversation reloads the agent's list exactly once: filter loads go from
        // `loads` to `loads + 1`.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!one(QStringLiteral("conversationView")));
        QTRY_COMPARE(filtersSent(), loads + 1);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // What the closed conversation asked for has been answered.
        QTRY_COMPARE(m_app.sim->answered().size(), m_app.sim->requests().size());
    }

    // An invitation through the dialog: the role chosen with a click goes out, and the invited
    // agent shows as pending.
    void inviteThroughTheDialog() {
        QVERIFY(Navigator::instance()->open(
            QStringLiteral("agents"), {{QStringLiteral("workspace"), QVariant::fromValue(workspace())}}));
        QTRY_VERIFY(rowTitled(QStringLiteral("agentRow"), QStringLiteral("Ana Souza")));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // The dialog opens with focus in the name field. Its save button reads "Convidar" here
        // rather than a plain save.
        click(one(QStringLiteral("addButton")));
        QTRY_VERIFY(popupItem(QStringLiteral("formSave")));
        QTRY_COMPARE(focused(), popupItem(QStringLiteral("field_name")));
        QCOMPARE(textOf(QStringLiteral("formSave")), QStringLiteral("Convidar"));
        type(QStringLiteral("Iris Prado"));
        click(popupItem(QStringLiteral("field_email")));
        type(QStringLiteral("iris@qav.com.br"));
        // The role is set by clicking its choice. The single POST must then carry role
        // "administrator" in its JSON body.
        click(popupItem(QStringLiteral("choice_administrator")));
        click(popupItem(QStringLiteral("formSave")));
        // Success closes the dialog, and a toast names the address the invitation went to.
        QTRY_VERIFY(!popupItem(QStringLiteral("formSave")));
        QTRY_COMPARE(textOf(QStringLiteral("toast")), QStringLiteral("Convite enviado para iris@qav.com.br"));
        const QList<SimRequest> posts =
            m_app.sim->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/accounts/1/agents"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json()[QLatin1String("role")].toString(), QStringLiteral("administrator"));
        // The new agent shows in the list with the "pendente" chip.
        QTRY_VERIFY(rowTitled(QStringLiteral("agentRow"), QStringLiteral("Iris Prado")));
        QCOMPARE(
            rowTitled(QStringLiteral("agentRow"), QStringLiteral("Iris Prado"))->property("chip").toString(),
            QStringLiteral("pendente"));
        QTRY_COMPARE(m_app.sim->answered().size(), m_app.sim->requests().size());
    }

    // A label's row opens its conversations; its pencil opens its form.
    void labelRowOpensItsConversations() {
        QVERIFY(Navigator::instance()->open(
            QStringLiteral("labels"), {{QStringLiteral("workspace"), QVariant::fromValue(workspace())}}));
        QTRY_VERIFY(rowTitled(QStringLiteral("labelRow"), QStringLiteral("vip")));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QQuickItem *vip = rowTitled(QStringLiteral("labelRow"), QStringLiteral("vip"));
        // The edit button is searched for only inside the "vip" row, so the pencil clicked is that
        // row's and no other's.
        click(TestSupport::visibleItems(vip, QStringLiteral("editButton")).value(0));
        QTRY_VERIFY(popupItem(QStringLiteral("formSave")));
        // The form opens filled with the label's title. Escape closes it and leaves the screen in
        // place.
        QTRY_COMPARE(textOf(QStringLiteral("field_title")), QStringLiteral("vip"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popupItem(QStringLiteral("formSave")));
        // A click on the row itself, outside the pencil, opens the label's conversations as a
        // third page titled with the label.
        click(rowTitled(QStringLiteral("labelRow"), QStringLiteral("vip")));
        QTRY_VERIFY(one(QStringLiteral("conversationsOfPage")));
        QTRY_COMPARE(textOf(QStringLiteral("listTitle")), QStringLiteral("vip"));
        QTRY_VERIFY(!all(QStringLiteral("conversationOfRow")).isEmpty());
        QCOMPARE(stack()->property("depth").toInt(), 3);
        // Escape pops only the conversations page, back to the labels screen at depth 2.
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // Every label's counts have arrived: none is left on its way.
        QTRY_VERIFY([&] {
            for (QQuickItem *row : all(QStringLiteral("labelRow")))
                if (!row->property("subtitle").toString().endsWith(QStringLiteral(" contatos")))
                    return false;
            return true;
        }());
    }

    // A label without a title has no conversations to list: its row opens its form.
    void untitledLabelOpensItsForm() {
        // The label is added to the simulator with the next free id for account 1 and its title
        // left unset. Adding it before the screen opens puts it in the screen's first load.
        SimLabel blank;
        blank.id = m_app.sim->state().nextId("labels");
        blank.accountId = 1;
        m_app.sim->state().labels.append(blank);
        QVERIFY(Navigator::instance()->open(
            QStringLiteral("labels"), {{QStringLiteral("workspace"), QVariant::fromValue(workspace())}}));
        QTRY_VERIFY(rowTitled(QStringLiteral("labelRow"), QString()));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        // A click on the untitled row opens its form. The stack stays at depth 2 and no
        // conversations page appears.
        click(rowTitled(QStringLiteral("labelRow"), QString()));
        QTRY_VERIFY(popupItem(QStringLiteral("formSave")));
        QCOMPARE(stack()->property("depth").toInt(), 2);
        QVERIFY(!one(QStringLiteral("conversationsOfPage")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popupItem(QStringLiteral("formSave")));
        // The titled labels' counts have arrived (the untitled one is never asked about).
        QTRY_VERIFY([&] {
            for (QQuickItem *row : all(QStringLiteral("labelRow")))
                if (!row->property("title").toString().isEmpty() &&
                    !row->property("subtitle").toString().endsWith(QStringLiteral(" contatos")))
                    return false;
            return true;
        }());
        // settle also waits for the simulator's outstanding requests before the test ends.
        settle();
    }

    // "Cancelar" in the confirmation sends nothing; "Excluir" removes the row.
    void removeAsksFirst() {
        openCanned();
        // The row count taken before any removal is what the final check subtracts one from.
        const int before = int(all(QStringLiteral("cannedRow")).size());
        click(all(QStringLiteral("removeButton")).first());
        QTRY_VERIFY(popupItem(QStringLiteral("confirmText")));
        // The question quotes the first row's title as listed, including its "/": the row
        // "/boleto" gives the question Excluir "/boleto"?.
        QCOMPARE(textOf(QStringLiteral("confirmText")),
                 QStringLiteral("Excluir \"%1\"?").arg(rowTitles().first()));
        // Cancelling closes the confirmation and leaves the DELETE count at zero for any response
        // id.
        click(popupItem(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!popupItem(QStringLiteral("confirmText")));
        QCOMPARE(m_app.sim
                     ->requestsTo(QStringLiteral("DELETE"),
                                  QStringLiteral("/api/v1/accounts/1/canned_responses/\\d+"))
                     .size(),
                 0);

        // The second attempt confirms. The list loses exactly one row and exactly one DELETE is
        // sent.
        click(all(QStringLiteral("removeButton")).first());
        QTRY_VERIFY(popupItem(QStringLiteral("confirmButton")));
        click(popupItem(QStringLiteral("confirmButton")));
        QTRY_COMPARE(int(all(QStringLiteral("cannedRow")).size()), before - 1);
        QCOMPARE(m_app.sim
                     ->requestsTo(QStringLiteral("DELETE"),
                                  QStringLiteral("/api/v1/accounts/1/canned_responses/\\d+"))
                     .size(),
                 1);
    }

    // A team's row opens its members' sheet: the keyboard in the first row, Space ticks, Escape
    // closes it without sending anything; "Salvar" sends the ticked set.
    void teamMembersSheet() {
        openTeams();
        // A click on the team's row opens a sheet listing the agents, titled with the team's name.
        click(teamRow(QStringLiteral("financeiro")));
        QTRY_VERIFY(popupItem(QStringLiteral("saveMembersButton")));
        QCOMPARE(textOf(QStringLiteral("sheetTitle")), QStringLiteral("Agentes da fila \"financeiro\""));
        // The seeded set ticks the first and third of four rows. The save button's label counts
        // the ticked rows: two here, three after one more tick.
        QTRY_COMPARE(ticks(), (QList<bool>{true, false, true, false}));
        QCOMPARE(textOf(QStringLiteral("saveMembersButton")), QStringLiteral("Salvar (2 agentes)"));
        // The sheet puts focus in its first row. Down moves to the second row and Space ticks it.
        QTRY_COMPARE(focused(), all(QStringLiteral("memberRow")).at(0));
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        QTRY_COMPARE(ticks(), (QList<bool>{true, true, true, false}));
        QCOMPARE(textOf(QStringLiteral("saveMembersButton")), QStringLiteral("Salvar (3 agentes)"));
        // Escape closes the sheet without saving. settle ensures no late request is missed before
        // the PATCH count is checked at zero.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popupItem(QStringLiteral("saveMembersButton")));
        QCOMPARE(stack()->property("depth").toInt(), 2);
        settle();
        QCOMPARE(memberSaves(), 0);

        // Opened again, the sheet shows the server's set, not what was ticked before.
        click(teamRow(QStringLiteral("financeiro")));
        QTRY_VERIFY(popupItem(QStringLiteral("saveMembersButton")));
        // Reopening reloads the ticks from the server's set, not from the ticks of the closed
        // sheet.
        QTRY_COMPARE(ticks(), (QList<bool>{true, false, true, false}));
        QTRY_COMPARE(focused(), all(QStringLiteral("memberRow")).at(0));
        // Return toggles like Space does: it unticks the first row, and after three Downs it ticks
        // the fourth, giving false, false, true, true.
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(ticks(), (QList<bool>{false, false, true, true}));
        // Saving sends one PATCH. The simulator's stored members for the team become ids 3 and 4.
        click(popupItem(QStringLiteral("saveMembersButton")));
        QTRY_VERIFY(!popupItem(QStringLiteral("saveMembersButton")));
        QTRY_COMPARE(textOf(QStringLiteral("toast")), QStringLiteral("Agentes atualizados"));
        QCOMPARE(memberSaves(), 1);
        for (const SimTeam &t : m_app.sim->state().teams)
            if (t.name == QLatin1String("financeiro"))
                QCOMPARE(t.members, (QList<qint64>{3, 4}));
        settle();
    }

    // A failed members' load is told in red and opens no sheet.
    void failedMembersOpenNothing() {
        openTeams();
        // The fault is scripted after the screen has loaded, so only the members' request for the
        // team clicked next gets the 500 answer.
        m_app.sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams/\\d+/team_members"),
                          SimFault::status(500, "{}"));
        click(teamRow(QStringLiteral("suporte")));
        // The failure shows as a toast. settle runs before checking for the sheet, so a reply
        // arriving late cannot open one after the check.
        QTRY_COMPARE(textOf(QStringLiteral("toast")), QStringLiteral("Erro ao listar agentes da fila."));
        settle();
        QVERIFY(!popupItem(QStringLiteral("saveMembersButton")));
    }

    // Back from the teams screen the workspace's team filter offers the teams there are now.
    void backFromTeamsReloadsTheTeamFilter() {
        click(one(QStringLiteral("menuButton")));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        // Typing "fila" narrows the menu to the card for the teams screen.
        type(QStringLiteral("fila"));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = [&] {
            for (QQuickItem *c : all(QStringLiteral("menuCard")))
                if (c->property("text").toString() == QStringLiteral("Filas"))
                    return c;
            return static_cast<QQuickItem *>(nullptr);
        }()));
        click(entry);
        QTRY_VERIFY(teams());
        QTRY_VERIFY(!all(QStringLiteral("teamRow")).isEmpty());
        QCOMPARE(textOf(QStringLiteral("listTitle")), QStringLiteral("Gerenciar filas"));
        // Everything loaded on opening the screen is answered before the simulator is changed, so
        // that load cannot include the new team.
        settle();
        SimTeam made;
        // The team is added straight to the simulator's state for account 1, without going through
        // the screen, so only a later reload can show it.
        made.id = m_app.sim->state().nextId("teams");
        made.accountId = 1;
        made.name = QStringLiteral("retenção");
        m_app.sim->state().teams.append(made);
        // Checks the workspace tabs' current team list for the new team's name. It is false before
        // leaving and must become true once the teams screen closes.
        auto hasMade = [&] {
            for (const QJsonValue &t : workspace()->tabs()->teams())
                if (t.toObject().value(QLatin1String("name")).toString() == made.name)
                    return true;
            return false;
        };
        QVERIFY(!hasMade());
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(hasMade());
        settle();
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The .moc include is
// needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestAdminView)
#include "tst_adminview.moc"
