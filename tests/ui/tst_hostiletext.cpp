// Names and messages that look like markup, from a server whose customer, agent, team, label,
// macro and account are named with HTML: every screen draws them as the literal text they are,
// and nothing the markup names is fetched.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "screens/conversation/ConversationActions.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/AppServices.h"
#include "services/Storage.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <algorithm>

// Puts an account, agent, team, label, macro, contact and message whose names mix markup tags with
// image tags pointing at the simulator into its state, then opens each screen that shows them. On
// each screen it checks three things: the strings appear on screen exactly as seeded, every
// visible text item holding one of the tags draws as plain text, and the simulator's request log
// has no path containing "hostile". The state is seeded before the server is stored and the window
// shown, so the first fetch already returns the markup names. After each test, cleanup closes
// every popup back to depth 1. QtTest runs slots in declaration order, so serversScreen, which
// replaces the workspace, comes last.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

class TestHostileText : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;
    // Found once in initTestCase. QPointer makes it read null if the workspace page is destroyed,
    // as happens once serversScreen replaces the stack.
    QPointer<QQuickItem> m_page;
    // Filled by seedHostile: the conversation's display id (used to open it), the markup-named
    // team's id (for openFila) and the markup-named agent's id (for transfer).
    qint64 m_conv = 0;
    qint64 m_team = 0;
    qint64 m_agent = 0;

    // Each names a picture on the simulator: drawn as markup, the client would fetch it.
    QString picture(const char *tag) const {
        // The URL uses the simulator's own base address. If any item drew this as rich text, the
        // image load would reach the simulator with "hostile-<tag>" in its path, and
        // nothingFetched would see it.
        return QStringLiteral("<img src=\"%1/hostile-%2.png\">")
            .arg(m_app.sim->baseUrl().toString(), QLatin1String(tag));
    }
    // Kept so that each test compares on-screen text against exactly the strings written into the
    // simulator.
    QString m_contact, m_preview, m_agentName, m_teamName, m_label, m_macro, m_account, m_profile;

    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    QQuickItem *one(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name).value(0);
    }
    ConversationsScreen *workspace() const {
        // Null until initTestCase has found the page, and again once the page is gone.
        return m_page ? m_page->findChild<ConversationsScreen *>() : nullptr;
    }
    QQuickItem *view() const { return one(QStringLiteral("conversationView")); }
    ConversationActions *actions() const {
        QQuickItem *v = view();
        return v ? v->findChild<ConversationActions *>() : nullptr;
    }
    ConversationScreen *screen() const {
        QQuickItem *v = view();
        // The conversation screen is read from the view's "screen" property, not found as a child.
        return v ? v->property("screen").value<ConversationScreen *>() : nullptr;
    }
    // A popup counts only when it is both visible and opened, so one that is still closing, or
    // made but hidden, does not. The conversation view is searched first, then the workspace page.
    bool opened(const QString &name) const {
        for (QQuickItem *owner : {view(), m_page.data()}) {
            QObject *p = owner ? owner->findChild<QObject *>(name) : nullptr;
            if (p && p->property("visible").toBool() && p->property("opened").toBool())
                return true;
        }
        return false;
    }

    // The text items on screen, popups included (they hang off the window's overlay).
    static void collect(QQuickItem *item, QList<QQuickItem *> &out) {
        // Prunes hidden or fully transparent subtrees, so text in closed popups or covered pages
        // counts toward neither shows nor markupIsPlain.
        if (!item || !item->isVisible() || item->opacity() <= 0)
            return;
        // Both Text and TextEdit items are collected, since either can be set to draw rich text.
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
            out.append(item);
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            collect(child, out);
    }
    QList<QQuickItem *> texts() const {
        QList<QQuickItem *> out;
        collect(m_app.window->contentItem(), out);
        return out;
    }
    // Whether some text item on screen has `text` whole (or holds it, with `within`).
    bool shows(const QString &text, bool within = false) const {
        const QList<QQuickItem *> items = texts();
        // With within false the text must match whole; the preview row uses within so the seeded
        // string only has to appear inside a longer text.
        return std::any_of(items.cbegin(), items.cend(), [&](QQuickItem *item) {
            const QString t = item->property("text").toString();
            return within ? t.contains(text) : t == text;
        });
    }
    // Every text item on screen that holds markup draws it as plain text.
    void markupIsPlain() const {
        // Counts the items actually checked. The final QVERIFY makes the check fail when no markup
        // text is on screen at all, rather than pass with nothing inspected.
        int markup = 0;
        for (QQuickItem *item : texts()) {
            const QString t = item->property("text").toString();
            // Every seeded string contains "<img" because each one includes picture(); "<font" and
            // "<b>" catch the strings whose other half uses those tags.
            if (!t.contains(QLatin1String("<img")) && !t.contains(QLatin1String("<font")) &&
                !t.contains(QLatin1String("<b>")))
                continue;
            ++markup;
            // On failure, the message names the item's class, its text and its parent's
            // objectName, so the offending delegate can be found.
            QVERIFY2(item->property("textFormat").toInt() == 0, // Text.PlainText
                     qPrintable(QStringLiteral("%1 \"%2\" (in %3) draws markup")
                                    .arg(QString::fromLatin1(item->metaObject()->className()), t,
                                         item->parentItem() ? item->parentItem()->objectName() : QString())));
        }
        QVERIFY(markup > 0);
    }
    void nothingFetched() const {
        // Reads every request made since the simulator started, so a fetch triggered by an earlier
        // test also fails every later check.
        for (const SimRequest &r : m_app.sim->requests())
            QVERIFY2(!r.path.contains(QLatin1String("hostile")), qPrintable(r.path));
    }
    // For looking at: QAV_SHOTS names a folder the window's pictures go to.
    void shot(const QString &name) const {
        // Does nothing unless QAV_SHOTS is set to a non-empty folder; files are named
        // hostile-<name>.png.
        const QString dir = qEnvironmentVariable("QAV_SHOTS");
        if (!dir.isEmpty())
            m_app.window->grabWindow().save(dir + QStringLiteral("/hostile-") + name +
                                            QStringLiteral(".png"));
    }
    void closeAll() {
        // Asks Navigator to close the top layer up to six times, stopping at the first call that
        // returns false and waiting 300 ms after each close. The stack depth must then settle at
        // 1, so a pushed page left over would fail here.
        for (int i = 0; i < 6 && Navigator::instance()->closeTopmost(); ++i)
            QTest::qWait(300);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    }

    // The markup-named records, added to this test's own server.
    void seedHostile() {
        // Edits the simulator's state in place through a reference; the app sees these records on
        // its next fetch.
        SimState &s = m_app.sim->state();
        m_contact = picture("contact") + QStringLiteral("<b>Cliente</b>");
        m_preview = QStringLiteral("<font size=7>GRANDE</font>") + picture("message");
        m_agentName = QStringLiteral("<b>Agente</b>") + picture("agent");
        m_teamName = QStringLiteral("<font size=7>Fila</font>") + picture("team");
        m_label = picture("label");
        m_macro = QStringLiteral("<b>Macro</b>") + picture("macro");
        m_account = picture("account") + QStringLiteral("<font size=7>Conta</font>");
        m_profile = QStringLiteral("<b>Ana</b>") + picture("profile");

        // Renames the seeded admin account and agent, so the top bar, the workspace menu, the
        // switcher and the servers list all carry markup.
        s.account(SeedData::kAdminAccountId)->name = m_account;
        s.user(SeedData::kAgentId)->name = m_profile;
        s.user(SeedData::kAgentId)->availableName = m_profile;

        // A second agent with its own tokens and a membership in the admin account. It gives the
        // transfer sheet, the fila sheet and the transfer toast a markup-named person to show.
        SimUser agent;
        agent.id = s.nextId("users");
        agent.name = m_agentName;
        agent.availableName = m_agentName;
        agent.email = QStringLiteral("hostil@qav.test");
        agent.accessToken = QStringLiteral("hostile-token");
        agent.pubsubToken = QStringLiteral("hostile-pubsub");
        s.users.append(agent);
        m_agent = agent.id;
        SimMembership member;
        member.accountId = SeedData::kAdminAccountId;
        member.userId = m_agent;
        member.autoOffline = false;
        s.memberships.append(member);

        // An inbox of the agent's, with the hostile agent in it.
        qint64 inbox = 0;
        // Takes the first admin-account inbox that already has the seeded agent and adds the new
        // agent to it. The QVERIFY requires such an inbox to exist.
        for (SimInbox &i : s.inboxes) {
            if (i.accountId == SeedData::kAdminAccountId && i.members.contains(SeedData::kAgentId)) {
                i.members.append(m_agent);
                inbox = i.id;
                break;
            }
        }
        QVERIFY(inbox);

        SimTeam team;
        team.id = s.nextId("teams");
        team.accountId = SeedData::kAdminAccountId;
        team.name = m_teamName;
        // Both agents are in the team, which lets the fila sheet test find the hostile agent's
        // name among the team's members.
        team.members = {SeedData::kAgentId, m_agent};
        s.teams.append(team);
        m_team = team.id;

        SimLabel label;
        label.id = s.nextId("labels");
        label.accountId = SeedData::kAdminAccountId;
        label.title = m_label;
        label.color = QStringLiteral("#FF0000");
        s.labels.append(label);

        SimMacro macro;
        macro.id = s.nextId("macros");
        macro.accountId = SeedData::kAdminAccountId;
        macro.name = m_macro;
        // The macro's one action sends the macro's own name as a message, so its parameters carry
        // markup as well.
        macro.actions =
            QJsonArray{QJsonObject{{QStringLiteral("action_name"), QStringLiteral("send_message")},
                                   {QStringLiteral("action_params"), QJsonArray{m_macro}}}};
        s.macros.append(macro);

        SimContact contact;
        contact.id = s.nextId("contacts");
        contact.accountId = SeedData::kAdminAccountId;
        contact.name = m_contact;
        // The timestamps are ordered: the contact was made an hour ago, the conversation 10
        // minutes ago, and its messages 300, 200 and 60 seconds ago. This makes the markup message
        // the newest, and therefore the one the list previews.
        contact.createdAt = s.now() - 3600;
        s.contacts.append(contact);

        SimConversation conv;
        conv.accountId = SeedData::kAdminAccountId;
        conv.inboxId = inbox;
        conv.contactId = contact.id;
        conv.assigneeId = SeedData::kAgentId;
        // No fila: the list starts on conversations without one.
        conv.labels = {m_label};
        conv.createdAt = s.now() - 600;
        // The display id, not the internal id, is what the workspace's openConversationId takes
        // later.
        m_conv = s.addConversation(conv).displayId;

        // A long file name from the customer, a file of the agent's, then the markup message.
        const auto add = [&](int type, const QString &content, const QString &file, qint64 at) {
            SimMessage m;
            m.accountId = SeedData::kAdminAccountId;
            m.conversationId = m_conv;
            m.type = type;
            m.content = content;
            m.hasContent = !content.isEmpty();
            m.createdAt = at;
            m.senderType = type == SimMessage::Incoming ? QStringLiteral("Contact") : QStringLiteral("User");
            m.senderId = type == SimMessage::Incoming ? contact.id : SeedData::kAgentId;
            if (!file.isEmpty())
                m.attachments = {
                    s.attachment(file, QByteArray("%PDF-1.4\n"), QStringLiteral("application/pdf"))};
            s.addMessage(m);
        };
        add(SimMessage::Incoming, QString(),
            QStringLiteral("relatorio-financeiro-consolidado-do-segundo-trimestre-de-2024-versao-final.pdf"),
            s.now() - 300);
        add(SimMessage::Outgoing, QStringLiteral("Segue a segunda via:"), QStringLiteral("boleto março.pdf"),
            s.now() - 200);
        // Last and newest, so its markup becomes the conversation's preview in the list.
        add(SimMessage::Incoming, m_preview, QString(), s.now() - 60);
    }

private Q_SLOTS:
    void initTestCase() {
        AppStartup::prepareRuntime();
        QVERIFY(m_app.start());
        seedHostile();
        // As stored when the server was added: the names the server gave then.
        ServerConfig server = TestSupport::seededServer(m_app.sim->baseUrl());
        server.agentName = m_profile;
        server.accounts.first().name = m_account;
        // Stored with the markup agent and account names already in place, so the servers list can
        // show them without fetching.
        await(TestSupport::storeWorkspace(server));
        QVERIFY(m_app.show(QSize(1100, 760)));
        // The assignment sits inside the retry, so m_page is taken as soon as a visible
        // conversationsPage with a ConversationsScreen child exists, within 10 s.
        QTRY_VERIFY_WITH_TIMEOUT((m_page = one(QStringLiteral("conversationsPage"))) && workspace(), 10000);
    }
    void cleanup() { closeAll(); }
    void cleanupTestCase() { m_app.close(); }

    // The list: the contact's name, the last message's preview and the label on the tile, the
    // account's name in the top bar.
    void workspaceList() {
        // The 10 s timeout covers the first load of the list from the simulator.
        QTRY_VERIFY_WITH_TIMEOUT(shows(m_contact), 10000);
        QTRY_VERIFY(shows(m_preview, true));
        QVERIFY(shows(m_label));
        QVERIFY(shows(m_account));
        markupIsPlain();
        shot(QStringLiteral("workspace"));
        nothingFetched();
    }

    // The workspace menu: the account's and the agent's own names.
    void workspaceMenu() {
        QQuickItem *menuButton = one(QStringLiteral("menuButton"));
        QVERIFY(menuButton);
        // Emits the button's clicked signal directly instead of sending a mouse click.
        QVERIFY(QMetaObject::invokeMethod(menuButton, "clicked"));
        QTRY_VERIFY(one(QStringLiteral("menuSearch")));
        QTRY_VERIFY(shows(m_account));
        markupIsPlain();
        shot(QStringLiteral("menu"));
        nothingFetched();
    }

    void accountSwitcher() {
        // Calls the page's own openAccountSwitcher rather than going through a menu.
        QVERIFY(QMetaObject::invokeMethod(m_page, "openAccountSwitcher"));
        QTRY_VERIFY(opened(QStringLiteral("accountSwitcher")));
        QTRY_VERIFY(shows(m_account));
        markupIsPlain();
        shot(QStringLiteral("switcher"));
        nothingFetched();
    }

    // The open conversation's top bar and each of its sheets, then the toast of a transfer to
    // the agent with the markup name.
    void conversationAndSheets() {
        // Opens the conversation by setting the workspace's property; the id is passed as a
        // double, the type QML numbers take.
        workspace()->setProperty("openConversationId", double(m_conv));
        QTRY_VERIFY(view() && actions() && screen());
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->loading(), 10000);
        QTRY_VERIFY(shows(m_contact));
        markupIsPlain();
        shot(QStringLiteral("conversation"));

        // Each sheet is opened, checked and closed with closeAll before the next. closeAll asserts
        // depth 1 and actions() keeps working afterwards, so the conversation view stays in the
        // workspace page while its sheets close.
        actions()->openTransfer();
        QTRY_VERIFY_WITH_TIMEOUT(opened(QStringLiteral("transferSheet")), 5000);
        QTRY_VERIFY(shows(m_teamName));
        QTRY_VERIFY(shows(m_agentName));
        markupIsPlain();
        shot(QStringLiteral("transfer"));
        closeAll();

        actions()->openFila(m_team, m_teamName);
        QTRY_VERIFY_WITH_TIMEOUT(opened(QStringLiteral("filaSheet")), 5000);
        // The fila sheet titles the team by joining a fixed "Fila: " prefix with the raw name.
        // shows requires that exact whole string.
        QTRY_VERIFY(shows(QStringLiteral("Fila: ") + m_teamName));
        QTRY_VERIFY(shows(m_agentName));
        markupIsPlain();
        shot(QStringLiteral("fila"));
        closeAll();

        actions()->openLabels();
        QTRY_VERIFY_WITH_TIMEOUT(opened(QStringLiteral("labelsSheet")), 5000);
        QTRY_VERIFY(shows(m_label));
        markupIsPlain();
        shot(QStringLiteral("labels"));
        closeAll();

        // Waits for the screen's macros to load before opening their sheet, so the markup-named
        // macro is in it.
        QTRY_VERIFY(!screen()->macrosArray().isEmpty());
        actions()->openMacros();
        QTRY_VERIFY_WITH_TIMEOUT(opened(QStringLiteral("macrosSheet")), 5000);
        QTRY_VERIFY(shows(m_macro));
        markupIsPlain();
        shot(QStringLiteral("macros"));
        closeAll();

        // Transfers the conversation to the hostile agent; the toast's text must be the fixed
        // prefix followed by the raw name.
        actions()->transfer(m_agentName, m_agent, false, 0);
        QTRY_VERIFY(shows(QStringLiteral("Transferido para ") + m_agentName));
        markupIsPlain();
        shot(QStringLiteral("toast"));
        nothingFetched();
    }

    // The confirmation of a macro names it.
    void macroConfirmation() {
        // Sets the conversation again, since this test must also work when it runs alone.
        workspace()->setProperty("openConversationId", double(m_conv));
        QTRY_VERIFY(view() && actions() && screen());
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->macrosArray().isEmpty(), 10000);
        actions()->openMacros();
        QTRY_VERIFY_WITH_TIMEOUT(opened(QStringLiteral("macrosSheet")), 5000);
        // The card of the markup-named macro.
        int index = -1;
        // Finds the macro card's index by name; cards are named macroCard_<index>, and the last
        // match wins.
        for (int i = 0; i < screen()->macrosArray().size(); ++i)
            if (screen()->macrosArray().at(i)[QLatin1String("name")].toString() == m_macro)
                index = i;
        QVERIFY(index >= 0);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = one(QStringLiteral("macroCard_%1").arg(index))));
        QVERIFY(QMetaObject::invokeMethod(card, "clicked"));
        // Clicking the card opens a confirmation, which must name the macro as plain text.
        QTRY_VERIFY_WITH_TIMEOUT(opened(QStringLiteral("macroConfirm")), 5000);
        QTRY_VERIFY(shows(m_macro));
        markupIsPlain();
        shot(QStringLiteral("macro-confirm"));
        nothingFetched();
    }

    // Last, as it leaves the workspace: the stored server's agent and account names.
    void serversScreen() {
        // Replaces the whole stack with the servers list; m_page turns null from here on.
        QVERIFY(Navigator::instance()->replaceAll(QStringLiteral("servers")));
        QTRY_VERIFY_WITH_TIMEOUT(shows(m_profile), 10000);
        QTRY_VERIFY(shows(m_account));
        markupIsPlain();
        shot(QStringLiteral("servers"));
        nothingFetched();
    }
};

QTEST_MAIN(TestHostileText)
#include "tst_hostiletext.moc"
