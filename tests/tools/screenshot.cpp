// Renders one screen of the app to PNG, with the stores set up for that scene.
//   qav-screenshot --scene
//   first-start|unlock|servers-unencrypted|add-server-unencrypted|workspace|workspace-fila|workspace-more|workspace-menu[-agent[-search]][-dark]|
//   workspace-unavailable[-dark]|workspace-status|workspace-shortcuts|workspace-search|
//   workspace-collapsed|workspace-open-error|servers|servers-remove|
//   add-server-error|add-server-profile|conversation-light-wide|conversation-dark-narrow|
//   conversation-selection|conversation-image|conversation-file|conversation-error|
//   conversation-offline|conversation-attachments[-dark]|conversation-scripts[-dark]|
//   conversation-menu[-dark]|conversation-overflow[-dark]|conversation-actions-<sheet>[-dark]|
//   workspace-teams[-empty|-members]|workspace-inboxes[-members]|
//   workspace-agents[-empty|-invite]|workspace-agent-conversations[-empty]|
//   workspace-label-conversations[-empty]|workspace-notes-panel[-empty]|workspace-notes-page[-empty]|
//   workspace-contact[-empty|-blocked|-failed|-creating|-detail]|workspace-contacts[-label|-empty]
//   [--palette N]
//   [--size 1280x720] --out file.png
// The add-server and workspace scenes run against an in-process simulator with its seed data.
#include "ChatwootSim.h"
#include "ComposerScene.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "core/QavVozuApp.h"
#include "screens/addserver/AddServerScreen.h"
#include "screens/agents/AgentsScreen.h"
#include "screens/canned/CannedScreen.h"
#include "screens/contact/ContactScreen.h"
#include "screens/contacts/ContactsScreen.h"
#include "screens/conversation/ConversationActions.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/conversation/MessageBubbleItem.h"
#include "screens/conversation/MessageSelection.h"
#include "screens/inboxes/InboxesScreen.h"
#include "screens/labels/LabelsScreen.h"
#include "screens/servers/ServersScreen.h"
#include "screens/shared/ContactNotes.h"
#include "screens/teams/TeamsScreen.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/AppServices.h"
#include "services/Storage.h"
#include "services/platform/Biometric.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <tuple>

// Registers the statically linked QML modules of the app and its style, so the engine resolves
// their imports without loading plugins from disk.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// Reports biometrics as available but fails every authentication, so the unlock scene has a
// biometric backend to offer and no attempt succeeds.
class ShowcaseBiometric final : public BiometricBackend {
public:
    QCoro::Task<bool> available() override { co_return true; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};

// The server of the unlock scene and the first of the servers scenes; prepareScene marks it, with
// account 1, its only account, as last opened.
ServerConfig demoServer() {
    ServerConfig s;
    s.id = QStringLiteral("1700000000000");
    s.url = QStringLiteral("https://suporte.qav.com.br");
    s.token = QStringLiteral("demo");
    s.agentName = QStringLiteral("Ana Souza");
    s.accounts = {{1, QStringLiteral("QAV Atendimento"), QStringLiteral("administrator")}};
    return s;
}

// The second server of the servers scenes, with two agent-role accounts. servers-remove removes it
// at 600 ms by this exact id, and servers-unencrypted swaps its URL for a plain http one.
ServerConfig secondServer() {
    ServerConfig s;
    s.id = QStringLiteral("1700000500000");
    s.url = QStringLiteral("https://atendimento.lojavozu.com.br");
    s.token = QStringLiteral("demo2");
    s.agentName = QStringLiteral("Bruno Lima");
    s.accounts = {{3, QStringLiteral("Loja Vozu"), QStringLiteral("agent")},
                  {4, QStringLiteral("Loja Vozu Atacado"), QStringLiteral("agent")}};
    return s;
}

// A screen's logic object, searched along both the item tree and the object tree (pushed pages
// hang off their stack only as visual children).
template <typename T> T *findScreen(QQuickItem *item) {
    // Depth-first: at each level the direct non-item children are checked before the child items
    // are entered, so a match higher up on an earlier branch wins. A null item ends the branch.
    if (!item)
        return nullptr;
    if (T *found = item->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (T *found = findScreen<T>(child))
            return found;
    return nullptr;
}

// A named object of the scene: an item, or a popup hanging off one.
QObject *findNamed(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    // Items must be visible to match, so a hidden page with the same object name is passed over;
    // popups found as direct children are returned without that check.
    if (item->objectName() == name && item->isVisible())
        return item;
    if (QObject *popup = item->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return popup;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QObject *found = findNamed(child, name))
            return found;
    return nullptr;
}

// GCC 12 cannot keep an initializer list's array in a coroutine frame: lists are built first.
QCoro::Task<> prepareScene(bool withServer, bool locked, bool twoServers, bool unencrypted = false) {
    // With twoServers both servers are stored and the function returns at once, whatever
    // withServer and locked say.
    if (twoServers) {
        QList<ServerConfig> list;
        list.append(demoServer());
        list.append(secondServer());
        if (unencrypted) // the second one reached over plain http
            list.last().url = QStringLiteral("http://atendimento.lojavozu.com.br");
        co_await Storage::saveServers(list);
        co_return; // no last selection: the gate shows the servers screen
    }
    if (!withServer)
        co_return;
    const ServerConfig s = demoServer();
    QList<ServerConfig> list;
    list.append(s);
    co_await Storage::saveServers(list);
    // Marks demoServer and its only account, 1, as last opened. The unlock scene, the one scene
    // that passes true for both withServer and locked, then also turns on the biometric lock.
    co_await Storage::setLast(s.id, 1);
    if (locked)
        co_await Storage::setBiometric(true);
}

// A built bubble of the timeline by message id; the viewer scenes open their popups from one.
QObject *findBubble(QQuickItem *item, qint64 id) {
    // Matches on both the objectName and the messageId property, so only timeline bubbles count;
    // only the item tree is searched.
    if (!item)
        return nullptr;
    if (item->objectName() == QLatin1String("messageBubble") &&
        item->property("messageId").toLongLong() == id)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QObject *found = findBubble(child, id))
            return found;
    return nullptr;
}

// The conversation scenes: the longest history among the tiles the workspace shows, with one
// message read by the contact and an HTML e-mail at the end, so every kind of bubble is on screen.
qint64 showcaseConversation(SimState &state, const QSet<qint64> &mine) {
    // Counts the admin account's messages per conversation, only for conversations whose tiles
    // were found on screen; conversations with no messages never enter the hash.
    QHash<qint64, int> sizes;
    for (const SimMessage &m : std::as_const(state.messages))
        if (m.accountId == SeedData::kAdminAccountId && mine.contains(m.conversationId))
            ++sizes[m.conversationId];
    // Example: counts {5: 12, 2: 12, 8: 3} pick 2 in any hash order, since 12 beats 3 and the tie
    // between 5 and 2 goes to 2. An empty hash leaves conv at 0.
    qint64 conv = 0; // ties go to the lowest id, so every run shows the same conversation
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        if (conv == 0 || it.value() > sizes.value(conv) ||
            (it.value() == sizes.value(conv) && it.key() < conv))
            conv = it.key();
    SimMessage *lastOutgoing = nullptr;
    qint64 at = 0;
    // Finds the newest creation time and the last public outgoing message in list order for that
    // conversation; private messages are skipped.
    for (SimMessage &m : state.messages)
        if (m.conversationId == conv && m.accountId == SeedData::kAdminAccountId) {
            at = qMax(at, m.createdAt);
            if (m.type == SimMessage::Outgoing && !m.isPrivate)
                lastOutgoing = &m;
        }
    // The status is set through the pointer before addMessage, because an append can reallocate
    // the list and leave the pointer dangling.
    if (lastOutgoing)
        lastOutgoing->status = QStringLiteral("read");
    SimMessage mail;
    mail.accountId = SeedData::kAdminAccountId;
    mail.conversationId = conv;
    mail.type = SimMessage::Incoming;
    mail.content = QStringLiteral("<html><body><p>Ol\u00e1, equipe!</p><p>Segue o <b>pedido 10428</b> "
                                  "confirmado:</p><ul><li>Fone QAV-200</li><li>Entrega expressa</li></ul>"
                                  "<p>Abra\u00e7os,<br>Maria Clara</p></body></html>");
    // One minute after the newest message, so the mail sorts last; with no messages at stays 0 and
    // the mail gets time 60.
    mail.createdAt = at + 60;
    state.addMessage(mail);
    return conv;
}

// Messages in other scripts after the showcase: emoji sequences and a flag, Arabic, Hebrew beside
// Portuguese (one paragraph each way) and a link inside Hebrew.
void addScriptMessages(SimState &state, qint64 conv) {
    // Runs after showcaseConversation, so the newest time found here already includes the mail.
    qint64 at = 0;
    for (const SimMessage &m : std::as_const(state.messages))
        if (m.conversationId == conv && m.accountId == SeedData::kAdminAccountId)
            at = qMax(at, m.createdAt);
    // Each entry pairs a message type with a char16_t literal, which is read with
    // QString::fromUtf16.
    const struct {
        int type;
        const char16_t *text;
    } lines[] = {
        {SimMessage::Incoming,
         u"Oi! \U0001F600\U0001F389 Chegou tudo certinho \U0001F44D\nA fam\u00edlia "
         u"\U0001F468\u200D\U0001F469\u200D\U0001F467 adorou, obrigada! \U0001F1E7\U0001F1F7"},
        {SimMessage::Incoming,
         u"\u0645\u0631\u062D\u0628\u0627\u060C \u0623\u0631\u064A\u062F \u062A\u062A\u0628\u0639 "
         u"\u0637\u0644\u0628\u064A \u0631\u0642\u0645 10428 \u0645\u0646 \u0641\u0636\u0644\u0643"},
        {SimMessage::Outgoing, u"\u05E9\u05DC\u05D5\u05DD! O pedido 10428 j\u00e1 saiu para entrega.\n"
                               u"\u05EA\u05D5\u05D3\u05D4 \u05E8\u05D1\u05D4 \u05E2\u05DC "
                               u"\u05D4\u05E1\u05D1\u05DC\u05E0\u05D5\u05EA"},
        {SimMessage::Incoming,
         u"\u05E4\u05E8\u05D8\u05D9\u05DD \u05E0\u05D5\u05E1\u05E4\u05D9\u05DD: www.qav.com.br/pedidos "
         u"\u05EA\u05D5\u05D3\u05D4"},
    };
    for (const auto &line : lines) {
        SimMessage m;
        m.accountId = SeedData::kAdminAccountId;
        m.conversationId = conv;
        m.type = line.type;
        m.content = QString::fromUtf16(line.text);
        m.status = QStringLiteral("read");
        // Each message is spaced a minute after the one before: starting from at = 1000, the four
        // land at 1060, 1120, 1180 and 1240, all marked read.
        m.createdAt = at += 60;
        state.addMessage(m);
    }
}
} // namespace

int main(int argc, char *argv[]) {
    // Defaults to the offscreen platform so the tool runs without a display; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Without --scene the first-start scene is rendered; --size defaults to 1280x720 and --palette
    // to 0.
    const QCommandLineOption sceneOpt(QStringLiteral("scene"), QStringLiteral("Scene."),
                                      QStringLiteral("scene"), QStringLiteral("first-start"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("PNG file."),
                                    QStringLiteral("file"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("WxH."), QStringLiteral("size"),
                                     QStringLiteral("1280x720"));
    const QCommandLineOption paletteOpt(QStringLiteral("palette"), QStringLiteral("Palette index."),
                                        QStringLiteral("index"), QStringLiteral("0"));
    parser.addOptions({sceneOpt, outOpt, sizeOpt, paletteOpt});
    parser.process(app);
    // --out is required: without it, showHelp prints the usage and exits the process with code 2.
    if (!parser.isSet(outOpt))
        parser.showHelp(2);

    // Built before prepareRuntime and before anything is stored, so every store the scene touches
    // is the isolated one; it lives until main returns.
    TestSupport::IsolatedStores stores;
    AppStartup::prepareRuntime();
    const QString scene = parser.value(sceneOpt);
    // Composer scenes leave here and run their own simulator and window. The same WxH parse as
    // below turns a malformed size such as abc into 0 by 0.
    if (scene.startsWith(QLatin1String("composer"))) {
        const QStringList wh = parser.value(sizeOpt).split(QLatin1Char('x'));
        return renderComposerScene(scene, QSize(wh.value(0).toInt(), wh.value(1).toInt()),
                                   parser.value(outOpt));
    }
    // Conversation scenes count as workspace scenes: they store the workspace and go through the
    // workspace block below before their own.
    const bool addServer = scene.startsWith(QLatin1String("add-server"));
    const bool conversation = scene.startsWith(QLatin1String("conversation"));
    const bool workspace = scene.startsWith(QLatin1String("workspace")) || conversation;
    // Only unlock stores a single server, as last opened and locked. Scenes starting with servers
    // store two, and servers-unencrypted puts one of them on http. Every other scene starts with
    // nothing stored here.
    TestSupport::await(prepareScene(scene == QLatin1String("unlock"), scene == QLatin1String("unlock"),
                                    scene.startsWith(QLatin1String("servers")),
                                    scene == QLatin1String("servers-unencrypted")));
    // Constructed for every scene, but seeded and listening only for add-server and workspace
    // scenes; the state edits below change this object whether or not it started.
    ChatwootSim sim;
    if (addServer || workspace) {
        SeedData::seed(sim.state());
        if (!sim.start())
            return 1;
    }
    // The canned responses screen: an account without any, and a list that did not load.
    if (scene.startsWith(QLatin1String("workspace-canned-empty")))
        sim.state().cannedResponses.clear();
    // workspace-teams-empty clears every team of the seed, whatever account it belongs to.
    if (scene.startsWith(QLatin1String("workspace-teams-empty")))
        sim.state().teams.clear();
    // A team without a description, as one made here with only a name.
    if (scene == QLatin1String("workspace-teams")) {
        // A team with only an id, account 1 and a name; the id comes from the state's counter for
        // teams.
        SimTeam t;
        t.id = sim.state().nextId("teams");
        t.accountId = 1;
        t.name = QStringLiteral("retenção");
        sim.state().teams.append(t);
    }
    // The \d+ in the pattern matches any account id, so every canned-responses list request in the
    // scene answers 500.
    if (scene.startsWith(QLatin1String("workspace-canned-failed")))
        sim.script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/\\d+/canned_responses"),
                   SimFault::status(500, R"({"error":"boom"})"));
    // The agents screen of an account whose list came back empty.
    if (scene.startsWith(QLatin1String("workspace-agents-empty")))
        sim.script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/\\d+/agents"),
                   SimFault::status(200, "[]"));
    // A contact: "-empty" one without name, phone or e-mail, "-blocked" a blocked one, "-failed"
    // its load refused, "-creating" a new conversation on its way; "-detail" its detail page.
    qint64 contactId = 0;
    // Two tests are needed, because workspace-contacts starts with workspace-contact but not with
    // workspace-contact-, which keeps the contacts list scenes out of this block.
    if (scene.startsWith(QLatin1String("workspace-contact-")) ||
        scene == QLatin1String("workspace-contact")) {
        for (const SimContact &c : sim.state().contacts) {
            // A -blocked scene wants any blocked contact; every other contact scene wants an
            // unblocked one with phone, e-mail, custom attributes and labels all present.
            const bool wanted = scene.contains(QLatin1String("-blocked"))
                                    ? c.blocked
                                    : !c.blocked && !c.phoneNumber.isEmpty() && !c.email.isEmpty() &&
                                          !c.customAttributes.isEmpty() && !c.labels.isEmpty();
            // The first wanted contact of account 1 in state order wins; with none, contactId
            // stays 0.
            if (c.accountId == 1 && wanted) {
                contactId = c.id;
                break;
            }
        }
        // -empty adds a bare contact with the next contact id and shows that one instead, whatever
        // the loop found.
        if (scene.contains(QLatin1String("-empty"))) {
            SimContact c;
            c.id = contactId = sim.state().nextId("contacts");
            c.accountId = 1;
            sim.state().contacts.append(c);
        }
        // -failed makes the custom attribute definitions request answer 500, and leaves the
        // contact's own request as it is.
        if (scene.contains(QLatin1String("-failed")))
            sim.script(QStringLiteral("GET"),
                       QStringLiteral("/api/v1/accounts/\\d+/custom_attribute_definitions"),
                       SimFault::status(500, R"({"error":"boom"})"));
        // -creating holds any new-conversation POST for 20 s, longer than the largest settle time
        // in this tool, so it is still pending at capture.
        if (scene.contains(QLatin1String("-creating")))
            sim.script(QStringLiteral("POST"), QStringLiteral("/api/v1/accounts/\\d+/conversations"),
                       SimFault::delay(20000));
    }
    if (workspace) {
        // The workspace points at the running simulator. For workspace-menu-agent scenes, its
        // account list is replaced by the agent account alone, with the agent role.
        ServerConfig s = TestSupport::seededServer(sim.baseUrl());
        // An agent who is not an administrator, in the account where the token has that role.
        if (scene.startsWith(QLatin1String("workspace-menu-agent")))
            s.accounts = {{SeedData::kAgentAccountId, QStringLiteral("Loja Vozu"), QStringLiteral("agent")}};
        // Stored before AppServices exists and before the root is created, so startup reads it as
        // the server and account to open on.
        TestSupport::await(TestSupport::storeWorkspace(s));
    }
    AppServices::Config config;
    config.maximiseWorkspace = false; // the scene keeps the size it was given
    // Only the unlock scene gets ShowcaseBiometric; every other scene keeps whatever backend
    // Config holds by default.
    if (scene == QLatin1String("unlock"))
        config.biometric = std::make_shared<ShowcaseBiometric>();
    AppServices services(config);
    // Runs after AppServices is built and reads the isolated preferences; the dark flag and the
    // palette below are applied on top of what it loaded.
    TestSupport::await(AppStartup::applyStoredPreferences());
    if (scene.contains(QLatin1String("-dark")))
        QavVozuApp::instance()->setVozuDark(true);
    // Palette 0, the default, and any text that does not parse as a number (toInt gives 0) leave
    // the palette alone.
    if (const int palette = parser.value(paletteOpt).toInt(); palette > 0)
        TestSupport::await(QavVozuApp::instance()->pickPaletteTask(palette));

    // --size is split on x: 1280x720 gives 1280 by 720, and a missing or non-numeric part becomes
    // 0.
    const QStringList size = parser.value(sizeOpt).split(QLatin1Char('x'));
    QQuickWindow window;
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.setColor(Qt::white);
    QQmlEngine engine;
    // The services go into the engine before createRoot builds the root view on it.
    services.install(&engine);
    // A root view that cannot be created ends the tool with 1 before the event loop starts.
    if (!AppStartup::createRoot(&engine, &window))
        return 1;
    window.show();
    // Each scene block below sets its own time, and the last assignment wins: conversation-actions
    // scenes pass through 2400 and 4400 and end at 5600. All timers count from before exec, so
    // every step must fire before this time.
    int settle = 1200; // long enough for the gate to resolve and the transitions to settle
    if (scene == QLatin1String("servers-remove")) {
        // At 600 ms, and only when the servers screen is found, the second server is removed by
        // its id.
        QTimer::singleShot(600, &app, [&] {
            if (auto *servers = findScreen<ServersScreen>(window.contentItem()))
                servers->removeServer(QStringLiteral("1700000500000"));
        });
    }
    if (workspace) {
        settle = 2400;
        // workspace-fila clicks the filaBar item and workspace-more the moreButton; other scenes
        // click nothing here.
        const QString trigger = scene == QLatin1String("workspace-fila")   ? QStringLiteral("filaBar")
                                : scene == QLatin1String("workspace-more") ? QStringLiteral("moreButton")
                                                                           : QString();
        if (!trigger.isEmpty()) {
            // window is captured by reference because it lives in main through exec; trigger is
            // copied because this block's local is gone by the time the timer fires.
            QTimer::singleShot(1800, &app, [&window, trigger] {
                if (QObject *button = findNamed(window.contentItem(), trigger))
                    QMetaObject::invokeMethod(button, "clicked");
            });
        }
        // The workspace menu, the availability sheet, and the pane alone with the list collapsed.
        const QString opened =
            scene.startsWith(QLatin1String("workspace-menu"))        ? QStringLiteral("workspaceMenu")
            : scene == QLatin1String("workspace-status")             ? QStringLiteral("availabilitySheet")
            : scene.startsWith(QLatin1String("workspace-accounts"))  ? QStringLiteral("accountSwitcher")
            : scene.startsWith(QLatin1String("workspace-shortcuts")) ? QStringLiteral("shortcutsDialog")
            : scene.startsWith(QLatin1String("workspace-search"))    ? QStringLiteral("quickSearch")
                                                                     : QString();
        // Opens the popup by invoking its open() at 1800 ms; the accounts-empty, accounts-keys and
        // search scenes then act on that popup at 2100 ms.
        if (!opened.isEmpty()) {
            QTimer::singleShot(1800, &app, [&window, opened] {
                if (QObject *popup = findNamed(window.contentItem(), opened))
                    QMetaObject::invokeMethod(popup, "open");
            });
        }
        // Ctrl+K with a text that finds conversations, contacts (once the text rests and the
        // server answers) and a screen.
        if (scene.startsWith(QLatin1String("workspace-search"))) {
            // 3200 ms leaves 1100 ms between setting the text at 2100 ms and the capture.
            settle = 3200;
            QTimer::singleShot(2100, &app, [&window] {
                if (QObject *field = findNamed(window.contentItem(), QStringLiteral("quickSearchField")))
                    field->setProperty("text", QStringLiteral("ma"));
            });
        }
        // The account switcher searched for a name no account has.
        if (scene == QLatin1String("workspace-accounts-empty")) {
            QTimer::singleShot(2100, &app, [&window] {
                if (QObject *search = findNamed(window.contentItem(), QStringLiteral("accountSearch")))
                    search->setProperty("text", QStringLiteral("financeiro"));
            });
        }
        // The switcher walked with the keyboard: the highlight on the second account.
        if (scene == QLatin1String("workspace-accounts-keys")) {
            QTimer::singleShot(2100, &app, [&window] {
                QTest::keyClick(&window, Qt::Key_Down);
                QTest::keyClick(&window, Qt::Key_Down);
            });
        }
        // A search that finds nothing for the agent ("Filas" is for administrators only).
        if (scene.startsWith(QLatin1String("workspace-menu-agent-search"))) {
            QTimer::singleShot(2100, &app, [&window] {
                if (QObject *search = findNamed(window.contentItem(), QStringLiteral("menuSearch")))
                    search->setProperty("text", QStringLiteral("fil"));
            });
        }
        // A menu entry whose screen this version does not have yet.
        if (scene.startsWith(QLatin1String("workspace-unavailable")))
            QTimer::singleShot(1800, &app, [] { Navigator::instance()->open(QStringLiteral("settings")); });
        // The labels screen with its counts, and its form ("-form") with a title that does not pass.
        if (scene.startsWith(QLatin1String("workspace-labels"))) {
            // Opened at 1800 ms with the workspace screen as the route's workspace parameter;
            // -form acts a second later on the open screen.
            settle = 3600;
            QTimer::singleShot(1800, &app, [&window] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(QStringLiteral("labels"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(ws)}});
            });
            if (scene == QLatin1String("workspace-labels-form")) {
                QTimer::singleShot(2800, &app, [&window] {
                    auto *labels = findScreen<LabelsScreen>(window.contentItem());
                    if (!labels)
                        return;
                    // create, fill and save run in that order, so the capture shows the form after
                    // its save attempt.
                    labels->create();
                    labels->form()->setValue(QStringLiteral("title"), QStringLiteral("Cliente VIP!"));
                    labels->form()->setValue(QStringLiteral("color"), QStringLiteral("#00B894"));
                    labels->save();
                });
            }
        }
        // An administration screen over the workspace; "-form" with its dialog filled in and a
        // field that does not pass, "-remove" with the removal's confirmation.
        if (scene.startsWith(QLatin1String("workspace-canned"))) {
            settle = 3200;
            // Opened at 1800 ms like the other administration routes; the form or removal follows
            // at 2600 ms, and settle 3200 leaves 600 ms for it to show.
            QTimer::singleShot(1800, &app, [&window] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(QStringLiteral("canned"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(ws)}});
            });
            // scene is captured by reference; it is a local of main that lives through exec.
            QTimer::singleShot(2600, &app, [&window, &scene] {
                auto *canned = findScreen<CannedScreen>(window.contentItem());
                if (!canned)
                    return;
                if (scene.startsWith(QLatin1String("workspace-canned-form"))) {
                    canned->create();
                    canned->form()->setValue(QStringLiteral("shortCode"), QStringLiteral("boasvindas"));
                    // The content is three spaces: blank text with a non-zero length.
                    canned->form()->setValue(QStringLiteral("content"), QStringLiteral("   "));
                    canned->save();
                } else if (scene.startsWith(QLatin1String("workspace-canned-remove"))) {
                    // Asks to remove the first record; with no records, value(0) yields an empty
                    // object and the id read is 0.
                    canned->askRemove(
                        canned->model()->records().value(0).value(QLatin1String("id")).toInteger());
                }
            });
        }
        // A conversation's custom fields: every type filled in (a number and a link defined
        // for the scene), "-empty" a conversation without any value, "-date" with the calendar
        // open, "-failed" after the definitions failed to load.
        if (scene.startsWith(QLatin1String("workspace-conversation-fields"))) {
            settle = 3400;
            // With empty, a conversation without custom values is picked; otherwise one that
            // already has values is picked and given five more.
            const bool empty = scene.contains(QLatin1String("-empty"));
            if (scene.contains(QLatin1String("-failed")))
                sim.script(QStringLiteral("GET"),
                           QStringLiteral("/api/v1/accounts/\\d+/custom_attribute_definitions"),
                           SimFault::status(500, R"({"error":"boom"})"));
            // Two conversation definitions, a number and a link, are added for every fields scene,
            // -empty and -failed included.
            for (const auto &[key, name, type] :
                 {std::tuple{"parcelas", "Parcelas", "number"}, std::tuple{"rastreio", "Rastreio", "link"}}) {
                SimAttributeDef d;
                d.id = sim.state().nextId("custom_attribute_definitions");
                d.accountId = 1;
                d.key = QString::fromUtf8(key);
                d.displayName = QString::fromUtf8(name);
                d.displayType = QString::fromUtf8(type);
                d.model = QStringLiteral("conversation_attribute");
                sim.state().attributeDefs.append(d);
            }
            qint64 conv = 0;
            for (SimConversation &c : sim.state().conversations) {
                // Skips conversations outside account 1 and those whose emptiness does not match:
                // with empty false only a conversation that already has attributes is taken, and
                // with empty true only one with none.
                if (c.accountId != 1 || c.customAttributes.isEmpty() == !empty)
                    continue;
                if (!empty) {
                    c.customAttributes.insert(QStringLiteral("motivo"), QStringLiteral("Defeito"));
                    c.customAttributes.insert(QStringLiteral("data_entrega"), QStringLiteral("2026-12-18"));
                    c.customAttributes.insert(QStringLiteral("parcelas"), QStringLiteral("3"));
                    c.customAttributes.insert(QStringLiteral("rastreio"),
                                              QStringLiteral("https://rastreio.exemplo.com.br/BR123"));
                    // The five values cover plain text, a date string, a number given as text, a
                    // link and a boolean.
                    c.customAttributes.insert(QStringLiteral("reembolso"), true);
                }
                // The displayed id is what the route takes; conv stays 0 when no conversation
                // qualifies.
                conv = c.displayId;
                break;
            }
            // conv is copied into the lambda, since it is settled before show(), and it is passed
            // as a double like the other ids these routes take.
            QTimer::singleShot(1800, &app, [&window, conv] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(QStringLiteral("conversationFields"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(ws)},
                                             {QStringLiteral("conversationId"), double(conv)}});
            });
            // -date clicks the data_entrega field at 2600 ms, once the screen opened at 1800 ms
            // has had 800 ms to load.
            if (scene.contains(QLatin1String("-date")))
                QTimer::singleShot(2600, &app, [&window] {
                    if (QObject *f = findNamed(window.contentItem(), QStringLiteral("field_data_entrega")))
                        QMetaObject::invokeMethod(f, "clicked");
                });
        }
        // The teams and inboxes screens; "-members" with the sheet of the first row's agents.
        for (const char *route : {"teams", "inboxes"}) {
            // The route name doubles as the scene prefix: workspace-teams… and workspace-inboxes…
            // open the teams or inboxes route.
            const QString name = QString::fromLatin1(route);
            if (!scene.startsWith(QLatin1String("workspace-") + name))
                continue;
            settle = 3400;
            QTimer::singleShot(1800, &app, [&window, name] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(name, {{QStringLiteral("workspace"), QVariant::fromValue(ws)}});
            });
            // -members edits the first row by its record id, and only when the model has at least
            // one row; both screens are handled through their ListScreen base.
            if (scene.contains(QLatin1String("-members"))) {
                QTimer::singleShot(2600, &app, [&window, name] {
                    ListScreen *screen = nullptr;
                    if (name == QLatin1String("teams"))
                        screen = findScreen<TeamsScreen>(window.contentItem());
                    else
                        screen = findScreen<InboxesScreen>(window.contentItem());
                    if (screen && screen->model()->count() > 0)
                        screen->edit(RecordListModel::idOf(screen->model()->record(0)));
                });
            }
        }
        // The agents screen; "-invite" with the invitation of an address the account already
        // has, as the server refuses it.
        if (scene.startsWith(QLatin1String("workspace-agents"))) {
            // -invite calls create, fills in name, e-mail and role, then saves, so the capture
            // shows the result of that save.
            settle = 3400;
            QTimer::singleShot(1800, &app, [&window] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(QStringLiteral("agents"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(ws)}});
            });
            if (scene.startsWith(QLatin1String("workspace-agents-invite"))) {
                QTimer::singleShot(2600, &app, [&window] {
                    auto *agents = findScreen<AgentsScreen>(window.contentItem());
                    if (!agents)
                        return;
                    agents->create();
                    agents->form()->setValue(QStringLiteral("name"), QStringLiteral("Ana Souza"));
                    agents->form()->setValue(QStringLiteral("email"), QStringLiteral("ana.souza@qav.com.br"));
                    agents->form()->setValue(QStringLiteral("role"), QStringLiteral("administrator"));
                    agents->save();
                });
            }
        }
        // An agent's and a label's conversations; "-empty" for an agent and a label without any.
        if (scene.startsWith(QLatin1String("workspace-agent-conversations")) ||
            scene.startsWith(QLatin1String("workspace-label-conversations"))) {
            settle = 3400;
            QTimer::singleShot(1800, &app, [&window, &scene] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                // -empty swaps agent id 3 and its name for 99 and another name, or the urgente
                // label for sem_conversas.
                const bool empty = scene.contains(QLatin1String("-empty"));
                QVariantMap params{{QStringLiteral("workspace"), QVariant::fromValue(ws)}};
                if (scene.startsWith(QLatin1String("workspace-agent-"))) {
                    params.insert(QStringLiteral("agentId"), empty ? 99 : 3);
                    params.insert(QStringLiteral("agentName"),
                                  empty ? QStringLiteral("Íris Prado") : QStringLiteral("Carla Mendes"));
                } else {
                    params.insert(QStringLiteral("label"),
                                  empty ? QStringLiteral("sem_conversas") : QStringLiteral("urgente"));
                }
                // Both scene families open the same conversationsOf route, told apart only by
                // whether agentId or label is set.
                Navigator::instance()->open(QStringLiteral("conversationsOf"), params);
            });
        }
        if (scene.startsWith(QLatin1String("workspace-contact-")) ||
            scene == QLatin1String("workspace-contact")) {
            settle = 3400;
            QTimer::singleShot(1800, &app, [&window, &scene, contactId] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                // -detail opens contactDetail with a display name; every other contact scene opens
                // contact with deletion allowed.
                const bool detail = scene.contains(QLatin1String("-detail"));
                QVariantMap params{{QStringLiteral("workspace"), QVariant::fromValue(ws)},
                                   {QStringLiteral("contactId"), double(contactId)}};
                if (detail)
                    params.insert(QStringLiteral("name"), QStringLiteral("Mariana Costa"));
                else
                    params.insert(QStringLiteral("deleteAllowed"), true);
                Navigator::instance()->open(
                    detail ? QStringLiteral("contactDetail") : QStringLiteral("contact"), params);
            });
            // At 2800 ms, after the screen has had a second to load, a conversation is started
            // from the contact screen; the -creating script holds its conversations POST for 20 s.
            if (scene.contains(QLatin1String("-creating")))
                QTimer::singleShot(2800, &app, [&window] {
                    if (auto *contact = findScreen<ContactScreen>(window.contentItem()))
                        contact->startConversation(1);
                });
        }
        // The contacts searched by a name, with the label chips; "-label" listed by a label,
        // "-empty" searched for a name nobody has.
        if (scene.startsWith(QLatin1String("workspace-contacts"))) {
            settle = 3600;
            QTimer::singleShot(1800, &app, [&window] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(QStringLiteral("contacts"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(ws)},
                                             {QStringLiteral("deleteAllowed"), true}});
            });
            // At 2600 ms, 800 ms after the list opened: -label filters by the vip label, -empty
            // searches a name no contact has, and any other contacts scene searches ma.
            QTimer::singleShot(2600, &app, [&window, &scene] {
                auto *contacts = findScreen<ContactsScreen>(window.contentItem());
                if (!contacts)
                    return;
                if (scene.startsWith(QLatin1String("workspace-contacts-label")))
                    contacts->selectLabel(QStringLiteral("vip"));
                else
                    contacts->setSearchText(scene.startsWith(QLatin1String("workspace-contacts-empty"))
                                                ? QStringLiteral("Quitéria")
                                                : QStringLiteral("ma"));
            });
        }
        // The stored account is gone (removed on another start, say): the workspace's error.
        if (scene == QLatin1String("workspace-open-error")) {
            QTimer::singleShot(1800, &app, [&window] {
                // Reopens the workspace on its own server id but account 99, so the server matches
                // and only the account differs.
                if (auto *ws = findScreen<ConversationsScreen>(window.contentItem()))
                    ws->open(ws->server().id, 99);
            });
        }
        if (scene == QLatin1String("workspace-collapsed")) {
            QTimer::singleShot(1800, &app, [&window] {
                // Setting the page's listVisible to false leaves the conversation pane alone in
                // the window.
                if (QObject *page = findNamed(window.contentItem(), QStringLiteral("conversationsPage")))
                    page->setProperty("listVisible", false);
            });
        }
    }
    if (conversation) {
        // 4400 ms covers the 1800 ms open, the 3000 ms step and the 900 ms follow-ups it starts.
        settle = 4400;
        // Which conversation is chosen once the tiles are there; the scene steps read it later.
        static qint64 showcaseConv = 0;
        // Walks every item below the window's content with an explicit stack, visible or not, and
        // collects the conversation ids of the tiles.
        QTimer::singleShot(1800, &app, [&window, &sim, &scene] {
            QSet<qint64> shown;
            QList<QQuickItem *> pending{window.contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeLast();
                if (item->objectName() == QLatin1String("conversationTile"))
                    shown.insert(item->property("conversationId").toLongLong());
                pending.append(item->childItems());
            }
            // These state changes land before the conversation is opened below, so its first load
            // already carries the mail and the read mark, and for scripts and menu scenes the
            // extra messages too.
            showcaseConv = showcaseConversation(sim.state(), shown);
            // The menu scene needs these messages too, because its text menu is opened over the
            // emoji message they add.
            if (scene.startsWith(QLatin1String("conversation-scripts")) ||
                scene.startsWith(QLatin1String("conversation-menu")))
                addScriptMessages(sim.state(), showcaseConv);
            // conversation-error fails that conversation's message list with 500 before it opens;
            // the 3000 ms step then leaves the screen alone.
            if (scene == QLatin1String("conversation-error"))
                sim.script(QStringLiteral("GET"),
                           QStringLiteral("/api/v1/accounts/1/conversations/%1/messages").arg(showcaseConv),
                           SimFault::status(500));
            QObject *page = findNamed(window.contentItem(), QStringLiteral("conversationsPage"));
            if (!page)
                return;
            // A wide page opens the conversation in its own pane through openConversation; a
            // narrow one gets it pushed as a route with pushed set.
            if (page->property("wide").toBool()) {
                QMetaObject::invokeMethod(page, "openConversation", Q_ARG(QVariant, double(showcaseConv)));
                return;
            }
            // A conversation of its own on a narrow window, as a tap on its tile pushes it.
            QVariantMap props{{QStringLiteral("pushed"), true},
                              {QStringLiteral("conversationId"), double(showcaseConv)},
                              {QStringLiteral("workspace"),
                               QVariant::fromValue(findScreen<ConversationsScreen>(window.contentItem()))}};
            Navigator::instance()->open(QStringLiteral("conversation"), props);
        });
        QTimer::singleShot(3000, &app, [&window, &sim, &scene] {
            auto *screen = findScreen<ConversationScreen>(window.contentItem());
            if (!screen || scene == QLatin1String("conversation-error"))
                return;
            // conversation-offline answers 503 to the message list and reloads, so the capture
            // shows the screen after a failed reload.
            if (scene == QLatin1String("conversation-offline")) {
                sim.script(QStringLiteral("GET"),
                           QStringLiteral("/api/v1/accounts/1/conversations/%1/messages").arg(showcaseConv),
                           SimFault::status(503));
                screen->reload();
                return;
            }
            // Every remaining scene gets two placeholders at the end of the timeline; the second
            // is marked failed through addPlaceholder's return value.
            screen->addPlaceholder(QString::fromUtf8("Vou confirmar com a transportadora e já te retorno."),
                                   false);
            screen->failPlaceholder(screen->addPlaceholder(QStringLiteral("Pedido reenviado!"), false));
            // A reference into the screen's message list, read after the placeholders were added.
            const QList<VozuMessage> &messages = screen->messages()->messages();
            // Presses the messages fourth and sixth from the end, each only when the list is
            // longer than that: with 10 messages, indices 6 and 4.
            if (scene == QLatin1String("conversation-selection")) {
                if (auto *selection = findScreen<MessageSelection>(window.contentItem()))
                    for (int back : {4, 6})
                        if (messages.size() > back)
                            selection->press(double(messages.at(messages.size() - back).id));
            }
            // The attachments of the history in view: the newest bubble with one centred.
            if (scene.startsWith(QLatin1String("conversation-attachments"))) {
                for (qsizetype i = messages.size() - 1; i >= 0; --i) {
                    if (messages.at(i).attachments.isEmpty())
                        continue;
                    // After the scroll to the newest that follows the placeholders.
                    const int row = int(messages.size() - 1 - i);
                    // Example: with 20 messages and the newest attachment at index 17, row is 2.
                    QTimer::singleShot(900, &window, [&window, row] {
                        const auto lists =
                            TestSupport::visibleItems(window.contentItem(), QStringLiteral("timeline"));
                        if (!lists.isEmpty())
                            QMetaObject::invokeMethod(lists.first(), "positionViewAtIndex", Q_ARG(int, row),
                                                      Q_ARG(int, 1 /* ListView.Center */));
                    });
                    break;
                }
            }
            // The text menu over the emoji message with its text selected; the keyboard's focus
            // ring on the first thing to press in view.
            if (scene.startsWith(QLatin1String("conversation-menu")) ||
                scene.startsWith(QLatin1String("conversation-scripts"))) {
                const bool menu = scene.startsWith(QLatin1String("conversation-menu"));
                // Runs 900 ms later and finds the screen again instead of reusing the outer
                // pointer.
                QTimer::singleShot(900, &window, [&window, menu] {
                    auto *screen = findScreen<ConversationScreen>(window.contentItem());
                    if (!screen)
                        return;
                    // menu looks for the emoji message by its opening text; the scripts scene
                    // looks for the message that holds the link.
                    const QLatin1String mark(menu ? "Oi! " : "www.qav");
                    const QList<VozuMessage> &messages = screen->messages()->messages();
                    // Searches newest first and stops at the first message containing the mark; a
                    // missing bubble or context ends the step with no menu and no focus.
                    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
                        const VozuMessage &m = *it;
                        if (!m.content.contains(mark))
                            continue;
                        auto *bubble =
                            qobject_cast<MessageBubbleItem *>(findBubble(window.contentItem(), m.id));
                        if (!bubble || !bubble->context())
                            return;
                        if (!menu) {
                            // The scripts scene only gives the bubble tab focus, which draws the
                            // keyboard focus ring.
                            bubble->forceActiveFocus(Qt::TabFocusReason);
                            return;
                        }
                        // menu selects the bubble's whole text and asks its context for a context
                        // menu at the centre of the text's rectangle.
                        bubble->selectAll();
                        const QRectF text = bubble->textRect();
                        Q_EMIT bubble->context()->contextMenuRequested(bubble, text.center());
                        return;
                    }
                });
            }
            // The viewer and the file sheet open from the newest bubble that offers them.
            const bool viewer = scene == QLatin1String("conversation-image");
            if (viewer || scene == QLatin1String("conversation-file")) {
                for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
                    const VozuMessage &m = *it;
                    // Skips messages without attachments, those whose first attachment does not
                    // match the scene on being an image, and audio; conversation-file takes the
                    // newest first attachment that is neither image nor audio.
                    if (m.attachments.isEmpty() || m.attachments.first().isImage() != viewer ||
                        m.attachments.first().isAudio())
                        continue;
                    QObject *bubble = findBubble(window.contentItem(), m.id);
                    // Only a built bubble with a context ends the search; otherwise the loop goes
                    // on to older messages.
                    if (auto *context =
                            bubble ? bubble->property("context").value<BubbleContext *>() : nullptr) {
                        // The viewer scene emits imageRequested and the file scene fileRequested,
                        // both with the first attachment's URL.
                        Q_EMIT(viewer ? context->imageRequested(m.attachments.first().url)
                                      : context->fileRequested(m.attachments.first().url));
                        break;
                    }
                }
            }
        });
    }
    // The conversation's "more" menu, each entry with its keys.
    if (scene.startsWith(QLatin1String("conversation-overflow"))) {
        // Clicked at 3600 ms, once the conversation opened at 1800 ms has had time to load.
        settle = 4400;
        QTimer::singleShot(3600, &app, [&window] {
            if (QObject *button = findNamed(window.contentItem(), QStringLiteral("overflowButton")))
                QMetaObject::invokeMethod(button, "clicked");
        });
    }
    // The conversation's action sheets: conversation-actions-<sheet>[-dark], sheet one of status,
    // snooze, picker, picker-time, transfer, fila, labels, macros, macros-search, macro-confirm;
    // transfer-loading and labels-loading wait for a server that does not answer yet,
    // labels-empty is an account without labels.
    if (scene.startsWith(QLatin1String("conversation-actions-"))) {
        settle = 5600;
        // Example: conversation-actions-labels-loading-dark gives labels-loading-dark, loses -dark
        // to become labels-loading, and is chopped below to labels.
        QString sheet = scene.mid(int(qstrlen("conversation-actions-"))).remove(QLatin1String("-dark"));
        // A -loading sheet holds its list's GET for 60 s, longer than the capture: teams for
        // transfer and labels for every other name.
        if (sheet.endsWith(QLatin1String("-loading"))) {
            sheet.chop(int(qstrlen("-loading")));
            sim.script(QStringLiteral("GET"),
                       sheet == QLatin1String("transfer") ? QStringLiteral("/api/v1/accounts/1/teams")
                                                          : QStringLiteral("/api/v1/accounts/1/labels"),
                       SimFault::delay(60000));
        } else if (sheet == QLatin1String("labels-empty")) {
            // labels-empty shows the ordinary labels sheet after every label of the admin account
            // has been removed.
            sheet = QStringLiteral("labels");
            sim.state().labels.removeIf(
                [](const SimLabel &l) { return l.accountId == SeedData::kAdminAccountId; });
        }
        // Agents show the availability they chose; enough macros for the search field.
        for (SimMembership &m : sim.state().memberships)
            m.autoOffline = false;
        // Every membership loses autoOffline first, in all action scenes. Any sheet starting with
        // macros-search gets six more macros, each with one send_message action that carries its
        // own name as its parameter.
        if (sheet.startsWith(QLatin1String("macros-search"))) {
            const QStringList extra{
                QStringLiteral("Pedir comprovante"),  QStringLiteral("Enviar segunda via"),
                QStringLiteral("Boas-vindas"),        QStringLiteral("Transferir para vendas"),
                QStringLiteral("Aguardando cliente"), QStringLiteral("Pesquisa de satisfação")};
            for (const QString &name : extra) {
                SimMacro m;
                m.id = sim.state().nextId("macros");
                m.accountId = SeedData::kAdminAccountId;
                m.name = name;
                m.actions =
                    QJsonArray{QJsonObject{{QStringLiteral("action_name"), QStringLiteral("send_message")},
                                           {QStringLiteral("action_params"), QJsonArray{name}}}};
                sim.state().macros.append(m);
            }
        }
        // At 3600 ms the sheet name picks what opens: picker-time and picker-typed start with
        // picker, and macros, macros-search and macro-confirm all start with macro. A missing view
        // or actions object leaves the scene as it is.
        QTimer::singleShot(3600, &app, [&window, sheet] {
            QObject *view = findNamed(window.contentItem(), QStringLiteral("conversationView"));
            auto *actions = findScreen<ConversationActions>(window.contentItem());
            if (!view || !actions)
                return;
            if (sheet == QLatin1String("status"))
                QMetaObject::invokeMethod(view, "openStatusSheet");
            else if (sheet == QLatin1String("snooze"))
                QMetaObject::invokeMethod(view, "openSnoozeSheet");
            else if (sheet.startsWith(QLatin1String("picker"))) {
                QMetaObject::invokeMethod(view, "openSnoozeSheet");
                // 400 ms after the snooze sheet opens, its pickRequested is invoked and the sheet
                // is closed; each call looks the sheet up again.
                QTimer::singleShot(400, &window, [&window] {
                    if (QObject *s = findNamed(window.contentItem(), QStringLiteral("snoozeSheet")))
                        QMetaObject::invokeMethod(s, "pickRequested");
                    if (QObject *s = findNamed(window.contentItem(), QStringLiteral("snoozeSheet")))
                        QMetaObject::invokeMethod(s, "close");
                });
            } else if (sheet == QLatin1String("transfer"))
                actions->openTransfer();
            else if (sheet == QLatin1String("fila"))
                actions->openFila(1, QStringLiteral("suporte"));
            else if (sheet == QLatin1String("labels"))
                actions->openLabels();
            else if (sheet.startsWith(QLatin1String("macro")))
                actions->openMacros();
        });
        QTimer::singleShot(4400, &app, [&window, sheet] {
            // picker-time and picker-typed both start with picker-t, and both switch the picker to
            // its time part at 4400 ms.
            if (sheet.startsWith(QLatin1String("picker-t"))) {
                if (QObject *p = findNamed(window.contentItem(), QStringLiteral("snoozePicker")))
                    QMetaObject::invokeMethod(p, "toTime");
                // The hour typed, the minute being typed.
                if (sheet == QLatin1String("picker-typed"))
                    QTimer::singleShot(300, &window, [&window] {
                        // 300 ms later the keys 1, 4, Tab and 3 are typed into the window.
                        for (const char key : {'1', '4', '\t', '3'})
                            QTest::keyClick(&window, key);
                    });
            } else if (sheet == QLatin1String("macros-search")) {
                if (QObject *f = findNamed(window.contentItem(), QStringLiteral("macroSearch")))
                    f->setProperty("text", QStringLiteral("enviar"));
            } else if (sheet == QLatin1String("macro-confirm")) {
                // The macros sheet is closed and its confirmRequested is invoked with 2.
                if (QObject *s = findNamed(window.contentItem(), QStringLiteral("macrosSheet"))) {
                    QMetaObject::invokeMethod(s, "close");
                    QMetaObject::invokeMethod(s, "confirmRequested", Q_ARG(int, 2));
                }
            }
        });
    }
    // Add-server scenes store no server, so the addServer call at 600 ms is made on the servers
    // screen.
    if (addServer) {
        // From the servers screen (no server stored) through its add button, then one validation.
        QTimer::singleShot(600, &app, [&] {
            if (auto *servers = findScreen<ServersScreen>(window.contentItem()))
                servers->addServer();
        });
        QTimer::singleShot(1200, &app, [&] {
            auto *add = findScreen<AddServerScreen>(window.contentItem());
            if (!add)
                return;
            // add-server-unencrypted types a plain http address; every other add-server scene
            // types the simulator's own base URL.
            add->setAddress(scene == QLatin1String("add-server-unencrypted")
                                ? QStringLiteral("http://chat.interno.com.br")
                                : sim.baseUrl().toString());
            // Only add-server-profile uses the seed agent's token; the others send a different
            // token, and validate() then runs one validation.
            add->setToken(scene == QLatin1String("add-server-profile") ? SeedData::agentToken()
                                                                       : QStringLiteral("token-revogado"));
            add->validate();
        });
        // 2400 ms gives the validation started at 1200 ms time to come back.
        settle = 2400;
    }
    // Bulk actions: the selection bar with three conversations of the first tab picked, the
    // transfer sheet, and the toast of a run in which all or two of the requests went through.
    if (scene.startsWith(QLatin1String("workspace-bulk"))) {
        // -failed scripts the toggle_status POST to answer 500, with 1 as the script's last
        // argument.
        if (scene.startsWith(QLatin1String("workspace-bulk-failed")))
            sim.script(QStringLiteral("POST"), QStringLiteral(".*/toggle_status"),
                       SimFault::status(500, "{}"), 1);
        QTimer::singleShot(1800, &app, [&window, &scene] {
            auto *ws = findScreen<ConversationsScreen>(window.contentItem());
            if (!ws)
                return;
            const QList<QJsonObject> rows = ws->tabs()->mine()->records();
            // Adds up to the first three conversations of the mine tab to the selection; with
            // fewer rows, it adds all of them.
            for (qsizetype i = 0; i < std::min<qsizetype>(3, rows.size()); ++i)
                ws->selection()->enter(double(conversation::id(rows.at(i))));
            // -transfer opens the selection's transfer sheet, and -transfer-keys then presses Down
            // once per transfer team 500 ms later; -done and -failed resolve the selection
            // instead. None of these raise settle, so the workspace's 2400 ms holds.
            if (scene.startsWith(QLatin1String("workspace-bulk-transfer")))
                ws->selection()->openTransfer();
            // Down from the last fila to the first agent, over the heading.
            if (scene.startsWith(QLatin1String("workspace-bulk-transfer-keys")))
                QTimer::singleShot(500, &window, [&window, ws] {
                    for (qsizetype i = 0; i < ws->selection()->transferTeams().size(); ++i)
                        QTest::keyClick(&window, Qt::Key_Down);
                });
            else if (scene.startsWith(QLatin1String("workspace-bulk-done")) ||
                     scene.startsWith(QLatin1String("workspace-bulk-failed")))
                ws->selection()->resolve();
        });
    }
    // A contact's notes: the panel in a card as the contact's screens hold it, and the page; each
    // with the seed's contact that has notes (the page with more, one on its way, one failed, one
    // awaiting its removal's confirmation and one under the pointer) or one without any ("-empty").
    if (scene.startsWith(QLatin1String("workspace-notes"))) {
        settle = 4200;
        // endsWith, so workspace-notes-panel-empty and workspace-notes-page-empty are the empty
        // cases.
        const bool empty = scene.endsWith(QLatin1String("-empty"));
        // Static so the lambdas below can read it without capturing it.
        static qint64 contact = 0;
        QSet<qint64> withNotes;
        for (const SimNote &n : sim.state().notes)
            if (n.accountId == SeedData::kAdminAccountId)
                withNotes.insert(n.contactId);
        // With notes wanted, the lowest-id admin contact that has notes is taken; for -empty, the
        // first contact in state order without any. Example: note holders 7 and 4 give 4.
        for (const SimContact &c : sim.state().contacts)
            if (c.accountId == SeedData::kAdminAccountId && withNotes.contains(c.id) != empty &&
                (contact == 0 || (!empty && c.id < contact)))
                contact = c.id;
        // The page with notes gets four older notes on the same contact, two scripted note POSTs
        // and, at 2800 ms, two adds.
        if (scene.startsWith(QLatin1String("workspace-notes-page")) && !empty) {
            const char *more[] = {"Ligou reclamando do prazo de entrega; expliquei o novo fluxo.",
                                  "Enviado cupom de 10% como cortesia.",
                                  "Prefere ser chamado pelo primeiro nome.",
                                  "Cliente desde 2019. Compra mensalmente material de escritório e costuma "
                                  "pedir nota fiscal com CNPJ da matriz."};
            // The notes go in 40, 31, 22 and 13 days before the state's now, nine days apart.
            qint64 ago = 86400 * 40;
            for (const char *text : more) {
                SimNote n;
                n.id = sim.state().nextId("notes");
                n.accountId = SeedData::kAdminAccountId;
                n.contactId = contact;
                // The third note gets user id 0 and the rest get user id 2.
                n.userId = text == more[2] ? 0 : 2;
                n.content = QString::fromUtf8(text);
                n.createdAt = sim.state().now() - ago;
                ago -= 86400 * 9;
                sim.state().notes.append(n);
            }
            // Two scripts on the same POST pattern, each with 1 as its last argument: one is
            // delayed for 60 s and one answers 500.
            sim.script(QStringLiteral("POST"), QStringLiteral("/api/v1/accounts/\\d+/contacts/\\d+/notes"),
                       SimFault::delay(60000), 1);
            sim.script(QStringLiteral("POST"), QStringLiteral("/api/v1/accounts/\\d+/contacts/\\d+/notes"),
                       SimFault::status(500, R"({"error":"boom"})"), 1);
        }
        if (scene.startsWith(QLatin1String("workspace-notes-page"))) {
            // contactNotes opens at 1800 ms for the chosen contact, whose id is passed as a
            // double.
            QTimer::singleShot(1800, &app, [&window] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                Navigator::instance()->open(QStringLiteral("contactNotes"),
                                            {{QStringLiteral("workspace"), QVariant::fromValue(ws)},
                                             {QStringLiteral("contactId"), double(contact)},
                                             {QStringLiteral("name"), QStringLiteral("Mariana Costa")}});
            });
            if (!empty)
                QTimer::singleShot(2800, &app, [&window] {
                    // Once the page and its notes are found, confirmingId is set to the last
                    // record's id and hoveredId to the one before it; value() gives an empty
                    // object when the index is out of range.
                    QObject *page = findNamed(window.contentItem(), QStringLiteral("contactNotesPage"));
                    auto *notes = findScreen<ContactNotes>(window.contentItem());
                    if (!page || !notes)
                        return;
                    const QList<QJsonObject> rows = notes->notes()->records();
                    page->setProperty("confirmingId",
                                      double(RecordListModel::idOf(rows.value(rows.size() - 1))));
                    page->setProperty("hoveredId",
                                      double(RecordListModel::idOf(rows.value(rows.size() - 2))));
                    // The two adds come after the properties, and each is a POST that meets one of
                    // the two scripts above.
                    notes->add(QStringLiteral("Não conseguiu pagar o boleto, reenviar amanhã."));
                    notes->add(QStringLiteral("Confirmar endereço de entrega."));
                });
        } else {
            // The panel scenes build their own host in QML instead of opening a route: a card on
            // the theme background, at z 100 above the workspace.
            QTimer::singleShot(1800, &app, [&window, &engine] {
                auto *ws = findScreen<ConversationsScreen>(window.contentItem());
                // The component is parented to the window, so it is deleted with the window.
                auto *component = new QQmlComponent(&engine, &window);
                component->setData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QavVozu
Rectangle {
    id: host
    property var session
    property double contactId
    anchors.fill: parent
    z: 100
    color: QavTheme.background
    CardBackground {
        x: 32; y: 32; width: 460
        height: card.implicitHeight + 32
        ColumnLayout {
            id: card
            x: 16; y: 16; width: parent.width - 32
            spacing: 12
            Label {
                text: "NOTAS DO CLIENTE"
                color: QavTheme.inkMuted
                font.bold: true
                font.pixelSize: 12
            }
            ContactNotesPanel {
                Layout.fillWidth: true
                session: host.session
                contactId: host.contactId
            }
        }
    }
})",
                                   QUrl());
                // session and contactId go in as initial properties; without a workspace screen,
                // the session is null.
                QObject *host = component->createWithInitialProperties(
                    {{QStringLiteral("session"), QVariant::fromValue(ws ? ws->session() : nullptr)},
                     {QStringLiteral("contactId"), double(contact)}});
                if (auto *item = qobject_cast<QQuickItem *>(host)) {
                    // The QObject parent sets the lifetime and the parent item sets the display;
                    // the host's anchors.fill then fills the window's content item.
                    item->setParent(&window);
                    item->setParentItem(window.contentItem());
                }
            });
        }
    }
    // The capture: grabs the window at settle and exits with 0 when the PNG at --out is written,
    // or 1 when saving fails.
    QTimer::singleShot(settle, &app, [&] {
        const QImage image = window.grabWindow();
        const bool ok = image.save(parser.value(outOpt));
        QCoreApplication::exit(ok ? 0 : 1);
    });
    // Every timer above runs inside this loop, which is why their references to main's locals stay
    // valid.
    return QGuiApplication::exec();
}
