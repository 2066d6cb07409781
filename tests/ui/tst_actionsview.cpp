// The conversation's action sheets and the workspace's bulk sheets driven with the keyboard
// alone: where the focus lands, how the keys move and pick, and what Escape closes.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/Navigator.h"
#include "models/ConversationListModel.h"
#include "screens/conversation/ConversationActions.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/workspace/ConversationsScreen.h"
#include "screens/workspace/WorkspaceSelection.h"
#include "screens/workspace/WorkspaceTabs.h"
#include "services/AppServices.h"
#include "services/Storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Registers the two statically linked QML plugins with the QML engine so their modules resolve
// when the window loads.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using TestSupport::await;

namespace {
// Parses the recorded body as JSON and returns its top-level object; a body that is not a JSON
// object gives an empty object, so later value() lookups come back undefined and string
// comparisons simply fail.
QJsonObject bodyOf(const SimRequest &r) {
    return QJsonDocument::fromJson(r.body).object();
}
} // namespace

// Every test drives the one window held by m_app with key clicks, then checks where the active
// focus sits and which requests the simulator recorded. The seed copies restored in init and the
// conversation chosen in initTestCase are shared by all tests.
class TestActionsView : public QObject {
    Q_OBJECT
    TestSupport::AppWindow m_app;
    // Snapshots of the simulator's state taken right after start; init copies them back before
    // every test, so the macros from addMacros and the labels a test deletes do not carry over.
    QList<SimMacro> m_seedMacros;
    QList<SimLabel> m_seedLabels;
    QList<SimConversation> m_seedConversations;
    // Display id of the first conversation in the "mine" tab, set once in initTestCase; request
    // paths and conversation() are built from it.
    qint64 m_conv = 0;

    // The navigator's stack item; its depth is 1 with only the workspace and 2 once a conversation
    // is pushed, as openConversation and cleanup wait for.
    QQuickItem *stack() const { return Navigator::instance()->stack(); }
    int depth() const { return stack()->property("depth").toInt(); }
    // First visible item with exactly this name under the window's content, or null when there is
    // none, because value(0) on an empty list gives a null pointer.
    QQuickItem *one(const QString &name) const {
        return TestSupport::visibleItems(m_app.window->contentItem(), name).value(0);
    }
    // Hidden, not gone, while a conversation is pushed over it.
    QPointer<QQuickItem> m_page;
    // The QPointer turns null if the page item is destroyed, so workspace() and popup() see null
    // rather than a dangling item.
    QQuickItem *page() const { return m_page; }
    // Searches the page's QObject children for the screen object, so it is null while the page is
    // gone.
    ConversationsScreen *workspace() const {
        QQuickItem *p = page();
        return p ? p->findChild<ConversationsScreen *>() : nullptr;
    }
    // Looked up by name on every call, so it finds the view whether it sits in the pane or on a
    // pushed screen, and it is null once that view closes.
    QQuickItem *view() const { return one(QStringLiteral("conversationView")); }
    ConversationActions *actions() const {
        QQuickItem *v = view();
        return v ? v->findChild<ConversationActions *>() : nullptr;
    }
    // Read from the view's "screen" property rather than by a child search.
    ConversationScreen *screen() const {
        QQuickItem *v = view();
        return v ? v->property("screen").value<ConversationScreen *>() : nullptr;
    }
    // An open sheet or dialog of the conversation view or of the workspace page.
    QObject *popup(const QString &name) const {
        // Looks in the conversation view first, then in the workspace page, and returns the first
        // visible match. Because "visible" is used rather than "opened", a popup that is still
        // playing its close transition still counts.
        for (QQuickItem *owner : {view(), page()}) {
            QObject *p = owner ? owner->findChild<QObject *>(name) : nullptr;
            if (p && p->property("visible").toBool())
                return p;
        }
        return nullptr;
    }
    // Stricter than popup(): a Popup's "opened" is true only after its enter transition has
    // finished, so a sheet that is opening or closing does not pass.
    bool opened(const QString &name) const {
        QObject *p = popup(name);
        return p && p->property("opened").toBool();
    }
    // Whether the keyboard is on something inside that popup.
    bool focusIn(const QString &name) const {
        // The popup's contentItem is the root checked against the window's active focus item; a
        // missing popup, a missing content item or no focus at all all give false.
        QObject *p = popup(name);
        auto *content = p ? p->property("contentItem").value<QQuickItem *>() : nullptr;
        return content && content->isAncestorOf(m_app.window->activeFocusItem());
    }
    // Empty when nothing has active focus, so a comparison with an expected name fails instead of
    // dereferencing null.
    QString focused() const {
        QQuickItem *item = m_app.window->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    // The shown items under `root` whose name starts with `prefix`, in tree order.
    static QList<QQuickItem *> named(QQuickItem *root, const QString &prefix) {
        QList<QQuickItem *> out;
        if (!root || !root->isVisible())
            return out;
        if (root->objectName().startsWith(prefix))
            out.append(root);
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children)
            out.append(named(child, prefix));
        return out;
    }
    // Searches the whole window content, so the first element is the topmost match in tree order;
    // focusFirstAndEscape relies on this for its "first" column.
    QList<QQuickItem *> rows(const QString &prefix) const {
        return named(m_app.window->contentItem(), prefix);
    }
    // The click goes to the window, which hands it to whatever item has active focus, just as a
    // real key press would reach it.
    void key(Qt::Key k) { QTest::keyClick(m_app.window.get(), k); }
    // Names are separated by spaces and empty parts are skipped, so an empty sequence sends
    // nothing; that is how the data rows with no route work. "Enter" maps to Key_Return, and an
    // unknown name fails the test.
    void keys(const QString &sequence) {
        static const QHash<QString, Qt::Key> names{
            {QStringLiteral("Down"), Qt::Key_Down},     {QStringLiteral("Up"), Qt::Key_Up},
            {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
            {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Backtab"), Qt::Key_Backtab},
            {QStringLiteral("PageUp"), Qt::Key_PageUp}, {QStringLiteral("PageDown"), Qt::Key_PageDown},
            {QStringLiteral("Space"), Qt::Key_Space},   {QStringLiteral("Enter"), Qt::Key_Return},
        };
        for (const QString &name : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QVERIFY2(names.contains(name), qPrintable(name));
            key(names.value(name));
        }
    }
    // What changes a conversation: anything but reading it.
    qsizetype changes() const {
        qsizetype n = 0;
        for (const SimRequest &r : m_app.sim->requests())
            n += r.method != QLatin1String("GET") && !r.path.endsWith(QLatin1String("/update_last_seen"));
        return n;
    }

    // A fresh view of the conversation: in the pane, or pushed as a screen of its own on a
    // narrow window.
    void openConversation(bool pushed) {
        QVERIFY(workspace());
        // Clearing the id first and waiting for the view to go away makes sure every test gets a
        // newly built view, never one left open by an earlier test.
        workspace()->setProperty("openConversationId", 0.0);
        QTRY_VERIFY(!view());
        // 600 is used for a pushed screen and 1100 for the pane. The window is only resized when
        // its width differs, and the loop waits until the page has taken the new width before
        // opening anything.
        const int width = pushed ? 600 : 1100;
        if (m_app.window->width() != width) {
            m_app.window->resize(width, 700);
            QTRY_COMPARE(page()->width(), qreal(width));
        }
        if (pushed) {
            // The page method takes a QVariant; the id is passed as a double, the way QML numbers
            // are. Waiting for "busy" to clear lets the push transition finish before any keys are
            // sent.
            QVERIFY(QMetaObject::invokeMethod(page(), "openConversation", Q_ARG(QVariant, double(m_conv))));
            QTRY_COMPARE(depth(), 2);
            QTRY_VERIFY(!stack()->property("busy").toBool());
        } else {
            workspace()->setProperty("openConversationId", double(m_conv));
        }
        // All three lookups have to succeed, because the sheets are opened through actions() and
        // their results are read back through screen().
        QTRY_VERIFY(view() && actions() && screen());
        // Macros arrive with the conversation; the sheets read them.
        QTRY_VERIFY(!screen()->loading());
    }
    // Opens one of the sheets as the top bar and the menu do, and waits until it has the keyboard.
    void openSheet(const QString &sheet) {
        // Status and snooze are opened through the view's invokable methods, the others directly
        // on ConversationActions. The popup name is the argument plus "Sheet", so "labels" waits
        // for "labelsSheet".
        if (sheet == QLatin1String("status"))
            QVERIFY(QMetaObject::invokeMethod(view(), "openStatusSheet"));
        else if (sheet == QLatin1String("snooze"))
            QVERIFY(QMetaObject::invokeMethod(view(), "openSnoozeSheet"));
        else if (sheet == QLatin1String("transfer"))
            actions()->openTransfer();
        else if (sheet == QLatin1String("fila"))
            actions()->openFila(1, QStringLiteral("suporte"));
        else if (sheet == QLatin1String("labels"))
            actions()->openLabels();
        else if (sheet == QLatin1String("macros")) {
            // They arrive with the conversation.
            QTRY_VERIFY(!screen()->macrosArray().isEmpty());
            // Called only after the macro list is non-empty; otherwise the sheet would open with
            // no cards for "macroCard_" to match.
            actions()->openMacros();
        } else
            QFAIL(qPrintable(sheet));
        const QString name = sheet + QStringLiteral("Sheet");
        // Waits up to five seconds, because sheets that fetch their rows only finish opening after
        // the answer arrives; the sheet must then also hold the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(opened(name), 5000);
        QTRY_VERIFY(focusIn(name));
    }
    // The account's macros the agent sees, made `total` when that is more.
    void addMacros(int total) {
        // Counts the admin account's macros that the agent may see: every non-personal macro, plus
        // personal ones only when the agent created them.
        const auto seen = std::count_if(
            m_app.sim->state().macros.cbegin(), m_app.sim->state().macros.cend(), [](const SimMacro &m) {
                return m.accountId == SeedData::kAdminAccountId &&
                       (m.visibility != QLatin1String("personal") || m.createdBy == SeedData::kAgentId);
            });
        // Adds macros only up to the target. If three are visible and total is 10, seven are
        // added, named "Macro extra 4" to "Macro extra 10". A total at or below the count adds
        // nothing and removes nothing.
        for (auto i = seen; i < total; ++i) {
            SimMacro m;
            m.id = m_app.sim->state().nextId("macros");
            m.accountId = SeedData::kAdminAccountId;
            m.name = QStringLiteral("Macro extra %1").arg(i + 1);
            // Each added macro carries a single send_message action whose parameter is its own
            // name.
            m.actions =
                QJsonArray{QJsonObject{{QStringLiteral("action_name"), QStringLiteral("send_message")},
                                       {QStringLiteral("action_params"), QJsonArray{m.name}}}};
            m_app.sim->state().macros.append(m);
        }
    }
    // The conversation view's open sheets of this name (a closing one included).
    QList<QObject *> sheets(const QString &name) const {
        // Unlike popup(), this searches only the view and keeps every visible QQuickPopup with the
        // name, so a duplicate sheet would show up as a second entry.
        QList<QObject *> out;
        if (QQuickItem *v = view())
            for (QObject *p : v->findChildren<QObject *>(name))
                if (p->inherits("QQuickPopup") && p->property("visible").toBool())
                    out.append(p);
        return out;
    }
    qsizetype snoozes() const {
        // Only POSTs to this conversation's toggle_status whose body sets "snoozed" are counted,
        // so a preset pick and a picker pick both add one.
        const QString path = QStringLiteral("/api/v1/accounts/1/conversations/%1/toggle_status").arg(m_conv);
        qsizetype n = 0;
        for (const SimRequest &r : m_app.sim->requestsTo(QStringLiteral("POST"), path))
            n += bodyOf(r).value(QLatin1String("status")).toString() == QLatin1String("snoozed");
        return n;
    }
    // Returns a pointer into the simulator's own list, so it sees live changes; init replaces that
    // list, so each test fetches the pointer again instead of keeping an old one.
    SimConversation *conversation() {
        for (SimConversation &c : m_app.sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.displayId == m_conv)
                return &c;
        return nullptr;
    }

private Q_SLOTS:
    // Sets up the application once for all tests, and the order of steps matters.
    void initTestCase() {
        AppStartup::prepareRuntime();
        QVERIFY(m_app.start());
        // The seed copies are taken after start and before any test runs, so they hold the state
        // exactly as started.
        m_seedMacros = m_app.sim->state().macros;
        m_seedLabels = m_app.sim->state().labels;
        m_seedConversations = m_app.sim->state().conversations;
        await(TestSupport::storeWorkspace(TestSupport::seededServer(m_app.sim->baseUrl())));
        QVERIFY(m_app.show());
        // m_page is assigned inside the polled condition, so every retry looks the page up again
        // until it exists, its screen is found and the "mine" tab has at least one record, all
        // within ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT((m_page = one(QStringLiteral("conversationsPage"))) && workspace() &&
                                     !workspace()->tabs()->mine()->records().isEmpty(),
                                 10000);
        // The first record of the "mine" tab supplies m_conv; the check after it confirms the
        // simulator holds that conversation under the admin account.
        m_conv = conversation::id(workspace()->tabs()->mine()->records().first());
        QVERIFY(conversation());
    }
    void init() {
        // What an earlier test changed comes back, in the server and in the tabs.
        m_app.sim->state().conversations = m_seedConversations;
        m_app.sim->state().macros = m_seedMacros;
        m_app.sim->state().labels = m_seedLabels;
        // Removes the delays earlier tests scripted, so this test's requests are answered at
        // normal speed.
        m_app.sim->clearScripts();
        workspace()->tabs()->loadAll();
        // At least three records are needed, because bulkSheetsWithKeys selects the first three.
        QTRY_VERIFY_WITH_TIMEOUT(workspace()->tabs()->mine()->records().size() >= 3, 10000);
        // Cleared last, so the GETs caused by loadAll are gone and changes() counts only what this
        // test sends.
        m_app.sim->clearRequests();
    }
    void cleanup() {
        // Whatever a failed test left open, then the pushed screen, then the pane.
        for (int i = 0; i < 6 && Navigator::instance()->closeTopmost(); ++i)
            QTest::qWait(300);
        QTRY_COMPARE(depth(), 1);
        if (workspace()) {
            // Clears the bulk selection and closes the pane's conversation, so the next test
            // starts with an empty workspace.
            workspace()->selection()->clear();
            workspace()->setProperty("openConversationId", 0.0);
        }
    }
    void cleanupTestCase() { m_app.close(); }

    // Each sheet takes the keyboard on its first useful control, and Escape closes it alone:
    // the conversation stays as it was, open on screen, with nothing sent. The picker and the
    // macro confirmation are reached with keys from the sheets under them.
    void focusFirstAndEscape_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("macros");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("topmost");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("status") << "status" << 0 << ""
                                << "statusSheet"
                                << "status_open" << false;
        QTest::newRow("status pushed") << "status" << 0 << ""
                                       << "statusSheet"
                                       << "status_open" << true;
        QTest::newRow("snooze") << "snooze" << 0 << ""
                                << "snoozeSheet"
                                << "snoozePreset0" << false;
        QTest::newRow("transfer") << "transfer" << 0 << ""
                                  << "transferSheet"
                                  << "teamRow_" << false;
        QTest::newRow("fila") << "fila" << 0 << ""
                              << "filaSheet"
                              << "filaKeepAgent" << false;
        QTest::newRow("labels") << "labels" << 0 << ""
                                << "labelsSheet"
                                << "labelRow_" << false;
        QTest::newRow("macros") << "macros" << 0 << ""
                                << "macrosSheet"
                                << "macroCard_" << false;
        QTest::newRow("nine macros") << "macros" << ConversationActions::kMacroSearchAbove << ""
                                     << "macrosSheet"
                                     << "macroCard_" << false;
        QTest::newRow("ten macros") << "macros" << ConversationActions::kMacroSearchAbove + 1 << ""
                                    << "macrosSheet"
                                    << "macroSearch" << false;
        // "Escolher data/hora" is the snooze sheet's last row.
        QTest::newRow("picker") << "snooze" << 0 << "Down Down Down Down Enter"
                                << "snoozePicker"
                                << "dayGrid" << false;
        QTest::newRow("picker pushed") << "snooze" << 0 << "Down Down Down Down Enter"
                                       << "snoozePicker"
                                       << "dayGrid" << true;
        QTest::newRow("macro confirm") << "macros" << 0 << "Enter"
                                       << "macroConfirm"
                                       << "macroRun" << false;
    }
    // Opens the sheet, follows the route, checks the focus, presses Escape once, and checks that
    // nothing else closed or changed.
    void focusFirstAndEscape() {
        QFETCH(QString, sheet);
        QFETCH(int, macros);
        QFETCH(QString, route);
        QFETCH(QString, topmost);
        QFETCH(QString, first);
        QFETCH(bool, pushed);
        addMacros(macros);
        openConversation(pushed);
        // Waits until the conversation shows exactly the target number of macros, because the rows
        // around kMacroSearchAbove depend on that count.
        if (macros > 0)
            QTRY_COMPARE(screen()->macrosArray().size(), macros);
        const int depthBefore = depth();
        const QString statusBefore = screen()->property("convStatus").toString();

        openSheet(sheet);
        keys(route);
        QTRY_VERIFY_WITH_TIMEOUT(opened(topmost), 5000);
        // Each sheet on its way to the topmost closed as it passed it on.
        QTRY_COMPARE(rows(QStringLiteral("sheetTitle")).size(),
                     topmost.endsWith(QLatin1String("Sheet")) ? 1 : 0);
        const QList<QQuickItem *> candidates = rows(first);
        QVERIFY(!candidates.isEmpty());
        // Compares against the first match in tree order, so "teamRow_" means the first team row
        // specifically, not any row.
        QTRY_COMPARE(m_app.window->activeFocusItem(), candidates.first());

        key(Qt::Key_Escape);
        QTRY_VERIFY(!popup(topmost));
        // The wait leaves time for a second, unwanted close (of the view or of the pushed screen)
        // before depth and view are checked.
        QTest::qWait(200); // a second close would be on its way by now
        QVERIFY(view());
        QCOMPARE(depth(), depthBefore);
        QCOMPARE(screen()->property("convStatus").toString(), statusBefore);
        QCOMPARE(changes(), 0);
        for (const char *other : {"statusSheet", "snoozeSheet", "transferSheet", "filaSheet", "labelsSheet",
                                  "macrosSheet", "macroConfirm", "snoozePicker"})
            QVERIFY2(!popup(QString::fromLatin1(other)), other);
    }

    // Arrows and Tab move down the status rows, Enter picks: the server gets that status.
    void statusPickedWithKeys_data() {
        // The status rows reached are status_open, status_pending and status_resolved, in that
        // order. Down stops at resolved and Up stops at open, but Tab wraps round, so four Tabs
        // from open go to pending, resolved, open and then pending. Key_Enter, Key_Return and
        // Space all pick.
        QTest::addColumn<QString>("moves");
        QTest::addColumn<Qt::Key>("pick");
        QTest::addColumn<QString>("status");
        QTest::newRow("down") << "Down" << Qt::Key_Return << "pending";
        QTest::newRow("tab") << "Tab" << Qt::Key_Return << "pending";
        QTest::newRow("down twice") << "Down Down" << Qt::Key_Enter << "resolved";
        QTest::newRow("down, up") << "Down Down Up" << Qt::Key_Return << "pending";
        QTest::newRow("up stays on the first") << "Up Up Down" << Qt::Key_Return << "pending";
        QTest::newRow("down past the last") << "Down Down Down Down" << Qt::Key_Return << "resolved";
        QTest::newRow("tab goes round") << "Tab Tab Tab Tab" << Qt::Key_Return << "pending";
        QTest::newRow("space picks too") << "Down" << Qt::Key_Space << "pending";
    }
    // Picks a status with keys and checks that exactly one request carries it.
    void statusPickedWithKeys() {
        QFETCH(QString, moves);
        QFETCH(Qt::Key, pick);
        QFETCH(QString, status);
        openConversation(false);
        openSheet(QStringLiteral("status"));
        QTRY_COMPARE(focused(), QStringLiteral("status_open"));
        keys(moves);
        // Checked right after the moves and before the pick, so a wrong move fails here rather
        // than showing up as a wrong status sent.
        QCOMPARE(focused(), QStringLiteral("status_") + status);
        key(pick);
        QTRY_VERIFY(!popup(QStringLiteral("statusSheet")));
        const QString path = QStringLiteral("/api/v1/accounts/1/conversations/%1/toggle_status").arg(m_conv);
        QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 1);
        QCOMPARE(bodyOf(m_app.sim->requestsTo(QStringLiteral("POST"), path).first())
                     .value(QLatin1String("status"))
                     .toString(),
                 status);
        QTRY_COMPARE(screen()->property("convStatus").toString(), status);
        // Exactly one change means picking sent only the status request and nothing else.
        QCOMPARE(changes(), 1);
    }

    // Space and Enter tick and untick labels; Down past the last label reaches "Salvar", and
    // Enter there sends the selection.
    void labelsToggledAndSavedWithKeys() {
        openConversation(false);
        const QStringList before = conversation()->labels;
        openSheet(QStringLiteral("labels"));
        const QList<QQuickItem *> labelRows = rows(QStringLiteral("labelRow_"));
        QVERIFY(labelRows.size() >= 2);
        QTRY_COMPARE(m_app.window->activeFocusItem(), labelRows.at(0));
        QStringList expected = before;
        // Toggles the label in the expected set: removeAll returns 0 when the label was absent,
        // and then it is added. So with {"a"}, flipping "a" gives {} and flipping "b" gives {"b"}.
        auto flip = [&expected](QQuickItem *row) {
            const QString label = row->property("text").toString();
            if (!expected.removeAll(label))
                expected.append(label);
        };
        key(Qt::Key_Space);
        flip(labelRows.at(0));
        QCOMPARE(labelRows.at(0)->property("checked").toBool(),
                 expected.contains(labelRows.at(0)->property("text").toString()));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        flip(labelRows.at(1));
        QCOMPARE(labelRows.at(1)->property("checked").toBool(),
                 expected.contains(labelRows.at(1)->property("text").toString()));
        // Starting from the second row, size−1 presses of Down reach the save button. With three
        // rows that is row 2 and then the button, so the button comes straight after the last row.
        for (qsizetype i = 1; i < labelRows.size(); ++i)
            key(Qt::Key_Down);
        QCOMPARE(focused(), QStringLiteral("saveLabelsButton"));
        // The button's text must include the number of labels that will be sent, taken from the
        // expected set after both flips.
        QVERIFY(m_app.window->activeFocusItem()->property("text").toString().contains(
            QString::number(expected.size())));
        // Ticking a label sends nothing by itself; only Save does, which the single POST below
        // confirms.
        QCOMPARE(changes(), 0);
        key(Qt::Key_Return);
        QTRY_VERIFY(!popup(QStringLiteral("labelsSheet")));
        const QString path = QStringLiteral("/api/v1/accounts/1/conversations/%1/labels").arg(m_conv);
        QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 1);
        QStringList sent;
        for (const QJsonValue &v : bodyOf(m_app.sim->requestsTo(QStringLiteral("POST"), path).first())
                                       .value(QLatin1String("labels"))
                                       .toArray())
            sent.append(v.toString());
        // Both lists are sorted first so that the order the labels were sent in does not matter.
        sent.sort();
        expected.sort();
        QCOMPARE(sent, expected);
    }

    // The date picker moves with the arrows (a day, a week) and Page Down (a month); Enter goes
    // to the time, where Up adds an hour; Enter snoozes until that moment.
    void snoozePickedWithKeys() {
        // Picks a custom snooze date and time with the keyboard and checks the exact time sent.
        openConversation(false);
        openSheet(QStringLiteral("snooze"));
        QTRY_COMPARE(focused(), QStringLiteral("snoozePreset0"));
        keys(QStringLiteral("Down Down Down Down Enter"));
        QTRY_VERIFY(opened(QStringLiteral("snoozePicker")));
        QObject *picker = popup(QStringLiteral("snoozePicker"));
        // The picker exposes its starting date as an ISO string and its starting hour and minute
        // in this map; the expected values are all derived from them.
        const QVariantMap range = picker->property("range").toMap();
        const QDate initial =
            QDate::fromString(range.value(QStringLiteral("initialDate")).toString(), Qt::ISODate);
        QVERIFY(initial.isValid());
        QTRY_COMPARE(focused(), QStringLiteral("dayGrid"));
        QObject *calendar = nullptr;
        // The calendar is found by duck typing: a child that has both "chosen" and "monthText". If
        // more than one matches, the last one found is used.
        for (QObject *child : picker->findChildren<QObject *>())
            if (child->property("chosen").isValid() && child->property("monthText").isValid())
                calendar = child;
        QVERIFY(calendar);
        QCOMPARE(calendar->property("chosen").toString(), initial.toString(Qt::ISODate));

        keys(QStringLiteral("Right Down PageDown"));
        // From day D, Right gives D+1, Down gives D+8, and PageDown moves that day a month on.
        const QDate chosen = initial.addDays(8).addMonths(1);
        QCOMPARE(calendar->property("chosen").toString(), chosen.toString(Qt::ISODate));
        keys(QStringLiteral("Left PageUp Right"));
        // The expected value is built step by step, because addMonths clamps to the end of a
        // shorter month, so going back does not always return to D+8.
        QCOMPARE(calendar->property("chosen").toString(),
                 chosen.addDays(-1).addMonths(-1).addDays(1).toString(Qt::ISODate));
        key(Qt::Key_PageDown);
        // This last PageDown is not predicted; the day is read back from the calendar and used for
        // the final check.
        const QDate day = QDate::fromString(calendar->property("chosen").toString(), Qt::ISODate);
        QCOMPARE(picker->property("step").toInt(), 0);

        key(Qt::Key_Return);
        QTRY_COMPARE(picker->property("step").toInt(), 1);
        QTRY_COMPARE(focused(), QStringLiteral("hourBoxInput"));
        // Up adds one hour and wraps at midnight, so a starting hour of 23 gives 0; the minute
        // stays as it was.
        const int hour = (range.value(QStringLiteral("hour")).toInt() + 1) % 24;
        const int minute = range.value(QStringLiteral("minute")).toInt();
        key(Qt::Key_Up);
        QCOMPARE(rows(QStringLiteral("hourBox")).value(0)->property("value").toInt(), hour);
        // Moving through the picker sends nothing; the single change only comes with the final
        // Enter.
        QCOMPARE(changes(), 0);
        key(Qt::Key_Return);

        const QString path = QStringLiteral("/api/v1/accounts/1/conversations/%1/toggle_status").arg(m_conv);
        QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 1);
        const QJsonObject body = bodyOf(m_app.sim->requestsTo(QStringLiteral("POST"), path).first());
        QCOMPARE(body.value(QLatin1String("status")).toString(), QStringLiteral("snoozed"));
        QCOMPARE(qint64(body.value(QLatin1String("snoozed_until")).toDouble()),
                 ConversationActions::wallClock(day, hour, minute).toSecsSinceEpoch());
        QCOMPARE(changes(), 1);
    }

    // The time is typed: the hour, Tab, the minute, over the whole field each (a number past the
    // top becomes the top, an arrow steps from what is typed). "Voltar" and Alt+Left go
    // back to the date, which stays chosen, and on again the typed time is kept. The snooze is
    // for exactly that moment.
    void snoozeTimeTyped_data() {
        // The key strings are typed one character at a time, with U meaning Up and D meaning Down.
        // "29" and "61" clamp to 23 and 59. "59U" wraps the minute to 0 without carrying into the
        // hour, which "14U" already made 15. "23U" wraps the hour to 0 and "00D" wraps the minute
        // to 59.
        QTest::addColumn<QString>("hourKeys");
        QTest::addColumn<QString>("minuteKeys");
        QTest::addColumn<QString>("back");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("14:30") << "14"
                               << "30"
                               << "" << 14 << 30;
        QTest::newRow("one digit each") << "7"
                                        << "5"
                                        << "" << 7 << 5;
        QTest::newRow("past the top, the top") << "29"
                                               << "61"
                                               << "" << 23 << 59;
        QTest::newRow("typed, then stepped") << "14U"
                                             << "59U"
                                             << "" << 15 << 0;
        QTest::newRow("stepped past the top") << "23U"
                                              << "00D"
                                              << "" << 0 << 59;
        QTest::newRow("back with the key") << "14"
                                           << "30"
                                           << "key" << 14 << 30;
        QTest::newRow("back with the button") << "9"
                                              << "45"
                                              << "button" << 9 << 45;
    }
    // Types a time into the picker, optionally goes back to the date and forward again, and checks
    // the exact moment sent.
    void snoozeTimeTyped() {
        QFETCH(QString, hourKeys);
        QFETCH(QString, minuteKeys);
        QFETCH(QString, back);
        QFETCH(int, hour);
        QFETCH(int, minute);
        // Characters other than U and D are sent as plain key clicks of that Latin-1 character to
        // the focused field.
        const auto type = [this](const QString &text) {
            for (const QChar c : text) {
                if (c == QLatin1Char('U'))
                    key(Qt::Key_Up);
                else if (c == QLatin1Char('D'))
                    key(Qt::Key_Down);
                else
                    QTest::keyClick(m_app.window.get(), c.toLatin1());
            }
        };
        openConversation(false);
        openSheet(QStringLiteral("snooze"));
        keys(QStringLiteral("Down Down Down Down Enter"));
        QTRY_VERIFY(opened(QStringLiteral("snoozePicker")));
        QObject *picker = popup(QStringLiteral("snoozePicker"));
        QObject *calendar = nullptr;
        for (QObject *child : picker->findChildren<QObject *>())
            if (child->property("chosen").isValid() && child->property("monthText").isValid())
                calendar = child;
        QVERIFY(calendar);
        QTRY_COMPARE(focused(), QStringLiteral("dayGrid"));
        key(Qt::Key_Right);
        // The day is captured after one Right, as an ISO string, so it can be checked again after
        // going back and used for the final time.
        const QString day = calendar->property("chosen").toString();
        key(Qt::Key_Return);
        QTRY_COMPARE(picker->property("step").toInt(), 1);
        QTRY_COMPARE(focused(), QStringLiteral("hourBoxInput"));
        type(hourKeys);
        key(Qt::Key_Tab);
        QTRY_COMPARE(focused(), QStringLiteral("minuteBoxInput"));
        type(minuteKeys);

        if (!back.isEmpty()) {
            if (back == QLatin1String("key"))
                QTest::keyClick(m_app.window.get(), Qt::Key_Left, Qt::AltModifier);
            else
                QVERIFY(QMetaObject::invokeMethod(one(QStringLiteral("pickerBack")), "clicked"));
            QTRY_COMPARE(picker->property("step").toInt(), 0);
            QTRY_COMPARE(focused(), QStringLiteral("dayGrid"));
            QCOMPARE(calendar->property("chosen").toString(), day);
            // The back button exists only at the time step, so once the picker is back on the date
            // it is no longer visible.
            QVERIFY(!one(QStringLiteral("pickerBack")));
            QCOMPARE(changes(), 0);
            key(Qt::Key_Return);
            QTRY_COMPARE(picker->property("step").toInt(), 1);
            QTRY_COMPARE(focused(), QStringLiteral("hourBoxInput"));
            // After going forward again, the typed hour and minute must still be there rather than
            // reset to the picker's starting values.
            QCOMPARE(rows(QStringLiteral("hourBox")).value(0)->property("value").toInt(), hour);
            QCOMPARE(rows(QStringLiteral("minuteBox")).value(0)->property("value").toInt(), minute);
        }
        QCOMPARE(changes(), 0);
        key(Qt::Key_Return);

        const QString path = QStringLiteral("/api/v1/accounts/1/conversations/%1/toggle_status").arg(m_conv);
        QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 1);
        const QJsonObject body = bodyOf(m_app.sim->requestsTo(QStringLiteral("POST"), path).first());
        QCOMPARE(body.value(QLatin1String("status")).toString(), QStringLiteral("snoozed"));
        QCOMPARE(qint64(body.value(QLatin1String("snoozed_until")).toDouble()),
                 ConversationActions::wallClock(QDate::fromString(day, Qt::ISODate), hour, minute)
                     .toSecsSinceEpoch());
        QCOMPARE(changes(), 1);
    }

    // The macro's confirmation opens on "Executar": Enter or Space runs the macro; Shift+Tab
    // goes to "Cancelar", which sends nothing.
    void macroConfirmedWithKeys_data() {
        // "moves" are the key names sent after the confirmation gets the focus on macroRun; "runs"
        // says whether an execute request is expected.
        QTest::addColumn<QString>("moves");
        QTest::addColumn<Qt::Key>("pick");
        QTest::addColumn<bool>("runs");
        QTest::newRow("enter") << "" << Qt::Key_Return << true;
        QTest::newRow("space") << "" << Qt::Key_Space << true;
        QTest::newRow("cancel") << "Backtab" << Qt::Key_Return << false;
    }
    void macroConfirmedWithKeys() {
        QFETCH(QString, moves);
        QFETCH(Qt::Key, pick);
        QFETCH(bool, runs);
        openConversation(false);
        openSheet(QStringLiteral("macros"));
        // openSheet leaves the focus on the first macro card, so this Enter asks to run that macro
        // and brings up the confirmation.
        key(Qt::Key_Return);
        QTRY_VERIFY(opened(QStringLiteral("macroConfirm")));
        QTRY_COMPARE(focused(), QStringLiteral("macroRun"));
        keys(moves);
        key(pick);
        QTRY_VERIFY(!popup(QStringLiteral("macroConfirm")));
        // Written as a pattern, so any macro id matches.
        const QString path = QStringLiteral(".*/macros/[0-9]+/execute");
        if (runs)
            QTRY_COMPARE(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 1);
        // Waits even after a cancel, so a request that arrives late would still be counted by
        // changes().
        QTest::qWait(200);
        QCOMPARE(changes(), runs ? 1 : 0);
    }

    // A snooze on a screen of its own leaves that screen, however it was picked and whatever
    // opened over it meanwhile (the sheet is still fading out when the answer comes): one
    // request, and the stack back to the workspace.
    void snoozeLeavesItsOwnScreen_data() {
        // "preset" picks the first preset row; "picker" accepts the picker's starting date and
        // time with two Enters; "menu" opens the conversation menu straight after a preset is
        // picked, while the request is still running.
        QTest::addColumn<QString>("how");
        QTest::newRow("preset row") << "preset";
        QTest::newRow("custom picker") << "picker";
        QTest::newRow("menu opened while it runs") << "menu";
    }
    void snoozeLeavesItsOwnScreen() {
        QFETCH(QString, how);
        openConversation(true);
        openSheet(QStringLiteral("snooze"));
        if (how == QLatin1String("picker")) {
            keys(QStringLiteral("Down Down Down Down Enter"));
            QTRY_VERIFY(opened(QStringLiteral("snoozePicker")));
            QTRY_COMPARE(focused(), QStringLiteral("dayGrid"));
            key(Qt::Key_Return);
            QTRY_COMPARE(focused(), QStringLiteral("hourBoxInput"));
            key(Qt::Key_Return);
        } else {
            key(Qt::Key_Return);
            if (how == QLatin1String("menu")) {
                QObject *menu = view()->findChild<QObject *>(QStringLiteral("conversationMenu"));
                QVERIFY(menu);
                QVERIFY(QMetaObject::invokeMethod(menu, "open"));
            }
        }
        // Passes only when the pushed screen has been popped, the transition has finished, the
        // view is gone and exactly one snooze was sent.
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(!view());
        QCOMPARE(snoozes(), 1);
    }

    // One sheet of a kind at a time: a second opening while the first loads or is open does
    // nothing, and the server is asked once. The server answers slowly.
    void oneSheetOfAKind_data() {
        // "how" chooses two clicks on the Transferir button or two menu entries for labels; "path"
        // is the GET the sheet uses to load its rows, which is slowed down so the second try comes
        // while the first is still loading.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("path");
        QTest::newRow("Transferir clicked twice") << "click"
                                                  << "transferSheet"
                                                  << "/api/v1/accounts/1/teams";
        QTest::newRow("Marcadores twice from the menu") << "menu"
                                                        << "labelsSheet"
                                                        << "/api/v1/accounts/1/labels";
    }
    void oneSheetOfAKind() {
        QFETCH(QString, how);
        QFETCH(QString, sheet);
        QFETCH(QString, path);
        openConversation(false);
        // A 700 ms delay keeps the first sheet loading while the second opening comes in.
        m_app.sim->script(QStringLiteral("GET"), path, SimFault::delay(700));
        for (int i = 0; i < 2; ++i) {
            if (how == QLatin1String("click")) {
                QQuickItem *button = one(QStringLiteral("transferButton"));
                QVERIFY(button);
                // The top bar is laid out anew after the window's width changed; the second click
                // comes at once, as a double click's would.
                if (i == 0)
                    QVERIFY(TestSupport::clickWhenStill(m_app.window.get(), button));
                else
                    QTest::mouseClick(
                        m_app.window.get(), Qt::LeftButton, {},
                        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            } else {
                QVERIFY(QMetaObject::invokeMethod(view(), "runMenuEntry",
                                                  Q_ARG(QString, QStringLiteral("labels"))));
            }
        }
        // Exactly one sheet must exist even while it loads; it is then checked again once loading
        // ends and it has the keyboard.
        QTRY_COMPARE(sheets(sheet).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!sheets(sheet).first()->property("loading").toBool(), 5000);
        QTRY_VERIFY(focusIn(sheet));
        QCOMPARE(sheets(sheet).size(), 1);
        // One GET shows that the second opening did not fetch the rows again.
        QCOMPARE(m_app.sim->requestsTo(QStringLiteral("GET"), path).size(), 1);
        // Open, it is the only one too.
        QVERIFY(QMetaObject::invokeMethod(view(), "runMenuEntry",
                                          Q_ARG(QString, how == QLatin1String("click")
                                                             ? QStringLiteral("transfer")
                                                             : QStringLiteral("labels"))));
        // A short wait before recounting, so a second sheet or a second fetch would have had time
        // to appear.
        QTest::qWait(100);
        QCOMPARE(sheets(sheet).size(), 1);
        QCOMPARE(m_app.sim->requestsTo(QStringLiteral("GET"), path).size(), 1);
    }

    // While an action's request runs its button is off, and a sheet waiting for its rows shows
    // that they load; the answer turns both back.
    void busyWhileTheRequestRuns_data() {
        // An empty button means the action is reached from the menu; an empty sheet means the
        // action opens none. Paths beginning with ".*" are patterns.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("Resolver") << "resolveButton"
                                  << "POST"
                                  << ".*/toggle_status"
                                  << "";
        QTest::newRow("Transferir") << "transferButton"
                                    << "GET"
                                    << "/api/v1/accounts/1/teams"
                                    << "transferSheet";
        QTest::newRow("Marcadores") << ""
                                    << "GET"
                                    << "/api/v1/accounts/1/labels"
                                    << "labelsSheet";
        QTest::newRow("Adiar") << "snoozeButton"
                               << "POST"
                               << ".*/toggle_status"
                               << "snoozeSheet";
    }
    // Delays one request and checks that the button is disabled and the sheet shows it is loading
    // until the answer comes.
    void busyWhileTheRequestRuns() {
        QFETCH(QString, button);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        openConversation(false);
        // A QPointer, because a snooze takes the conversation out of the pane and destroys the
        // button; the test waits for exactly that.
        QPointer<QQuickItem> control = button.isEmpty() ? nullptr : one(button);
        QVERIFY(button.isEmpty() || control);
        if (control)
            QVERIFY(control->isEnabled());
        m_app.sim->script(method, path, SimFault::delay(700));
        // Adiar only opens the sheet; the delayed request starts when Enter picks the first
        // preset.
        if (button == QLatin1String("snoozeButton")) {
            QVERIFY(QMetaObject::invokeMethod(control, "clicked"));
            QTRY_VERIFY(opened(sheet));
            QTRY_COMPARE(focused(), QStringLiteral("snoozePreset0"));
            key(Qt::Key_Return);
        } else if (control) {
            QVERIFY(QMetaObject::invokeMethod(control, "clicked"));
        } else {
            QVERIFY(
                QMetaObject::invokeMethod(view(), "runMenuEntry", Q_ARG(QString, QStringLiteral("labels"))));
        }
        if (control)
            QTRY_VERIFY(!control->isEnabled());
        // Only sheets that load their rows show a loading state; the snooze sheet is skipped
        // because its request comes from a pick, not from loading.
        if (sheet != QLatin1String("snoozeSheet") && !sheet.isEmpty()) {
            QTRY_VERIFY(opened(sheet));
            QVERIFY(popup(sheet)->property("loading").toBool());
            QVERIFY(one(QStringLiteral("sheetLoading")));
        }
        QTRY_COMPARE(m_app.sim->requestsTo(method, path).size(), 1);
        if (button == QLatin1String("snoozeButton")) {
            // Snoozed, the conversation leaves the pane.
            QTRY_VERIFY_WITH_TIMEOUT(!control, 5000);
            return;
        }
        if (control)
            QTRY_VERIFY_WITH_TIMEOUT(control->isEnabled(), 5000);
        if (!sheet.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!popup(sheet)->property("loading").toBool(), 5000);
            QVERIFY(!one(QStringLiteral("sheetLoading")));
            // After loading, the sheet must show at least one row of its kind: teams for transfer,
            // labels for labels.
            QVERIFY(!rows(sheet == QLatin1String("transferSheet") ? QStringLiteral("teamRow_")
                                                                  : QStringLiteral("labelRow_"))
                         .isEmpty());
        }
    }

    // An account without labels: the sheet says so in a grey line, not only "Salvar (0)".
    void labelsSheetOfAnAccountWithoutLabels() {
        // Checks that the "noLabels" line appears only when the account really has no labels.
        openConversation(false);
        openSheet(QStringLiteral("labels"));
        // With the seeded labels the empty-state line must not be shown, so a line that is always
        // visible would fail here.
        QVERIFY(!one(QStringLiteral("noLabels")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popup(QStringLiteral("labelsSheet")));

        // Removes only the admin account's labels from the simulator, then opens the sheet again
        // so it loads the now empty list.
        m_app.sim->state().labels.removeIf(
            [](const SimLabel &l) { return l.accountId == SeedData::kAdminAccountId; });
        actions()->openLabels();
        QTRY_VERIFY(opened(QStringLiteral("labelsSheet")));
        QTRY_VERIFY(!popup(QStringLiteral("labelsSheet"))->property("loading").toBool());
        QQuickItem *line = one(QStringLiteral("noLabels"));
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), QStringLiteral("Nenhum marcador nesta conta"));
        QVERIFY(rows(QStringLiteral("labelRow_")).isEmpty());
        // The save button stays even with no rows.
        QVERIFY(one(QStringLiteral("saveLabelsButton")));
    }

    // The bulk sheets: the first row (under the first heading) has the keyboard, Down moves it;
    // Escape closes the sheet and keeps the selection; Enter runs the row for every conversation.
    void bulkSheetsWithKeys_data() {
        // "pick" chooses between Enter, which runs the first row for every selected conversation,
        // and Escape, which closes the sheet and keeps the selection.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("pick");
        QTest::newRow("transfer, escape") << "bulkTransferSheet" << false;
        QTest::newRow("snooze, escape") << "bulkSnoozeSheet" << false;
        QTest::newRow("transfer, enter") << "bulkTransferSheet" << true;
        QTest::newRow("snooze, enter") << "bulkSnoozeSheet" << true;
    }
    void bulkSheetsWithKeys() {
        QFETCH(QString, sheet);
        QFETCH(bool, pick);
        // The bulk bar is checked in the wide layout, the same width openConversation uses for the
        // pane.
        if (m_app.window->width() != 1100) {
            m_app.window->resize(1100, 700);
            QTRY_COMPARE(page()->width(), 1100.0);
        }
        WorkspaceSelection *selection = workspace()->selection();
        const QList<QJsonObject> records = workspace()->tabs()->mine()->records();
        // Selects the first three records by id, passed as doubles; init has made sure there are
        // at least three.
        for (qsizetype i = 0; i < 3; ++i)
            selection->enter(double(conversation::id(records.at(i))));
        QCOMPARE(selection->count(), 3);
        const bool transfer = sheet == QLatin1String("bulkTransferSheet");
        // The selection bar's buttons, pressed as the keyboard would.
        QVERIFY(QMetaObject::invokeMethod(
            one(transfer ? QStringLiteral("bulkTransfer") : QStringLiteral("bulkSnooze")), "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(opened(sheet), 5000);
        QQuickItem *list = one(QStringLiteral("sheetRows"));
        QVERIFY(list);
        // The list hands the keyboard to its current row.
        const auto focusedRow = [this] {
            QQuickItem *item = m_app.window->activeFocusItem();
            return item && item->objectName() == QLatin1String("sheetRow") ? item->property("index").toInt()
                                                                           : -1;
        };
        QTRY_VERIFY(focusedRow() >= 0);
        const int first = focusedRow();
        QCOMPARE(list->property("currentIndex").toInt(), first);
        // The sheet's "rows" is a list of maps whose "kind" is "heading" or "row". The focused row
        // must be the first row kind, with only headings before it.
        const QVariantList sheetRows = popup(sheet)->property("rows").toList();
        QVERIFY(first < sheetRows.size());
        QCOMPARE(sheetRows.at(first).toMap().value(QStringLiteral("kind")).toString(), QStringLiteral("row"));
        for (int i = 0; i < first; ++i)
            QCOMPARE(sheetRows.at(i).toMap().value(QStringLiteral("kind")).toString(),
                     QStringLiteral("heading"));
        // Down visits every row in order, passing over the headings, and stays on the last; Up
        // comes back the same way and stays on the first.
        QList<int> pickable;
        for (int i = 0; i < sheetRows.size(); ++i)
            if (sheetRows.at(i).toMap().value(QStringLiteral("kind")).toString() == QLatin1String("row"))
                pickable.append(i);
        QVERIFY(pickable.size() >= 2);
        // At least two entries besides the rows must be headings, since the first heading is one
        // and the one between teams and agents is another.
        if (transfer)
            QVERIFY(pickable.size() < sheetRows.size() - 1); // a heading between the teams and the agents
        // With pickable rows [1, 2, 4], the three Downs give 2, 4 and then 4 again, which shows
        // Down stays on the last row.
        for (qsizetype i = 1; i <= pickable.size(); ++i) {
            key(Qt::Key_Down);
            QCOMPARE(focusedRow(), pickable.at(std::min(i, pickable.size() - 1)));
        }
        // Continuing that example, Up goes 2, 1 and then 1 again, which shows Up stays on the
        // first row.
        for (qsizetype i = pickable.size() - 2; i >= -1; --i) {
            key(Qt::Key_Up);
            QCOMPARE(focusedRow(), pickable.at(std::max<qsizetype>(i, 0)));
        }
        QCOMPARE(focusedRow(), first);

        key(pick ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!popup(sheet));
        if (!pick) {
            QTest::qWait(200);
            QCOMPARE(selection->count(), 3);
            QCOMPARE(changes(), 0);
            return;
        }
        // The first team takes them, or the first preset snoozes them.
        const QString path = transfer ? QStringLiteral(".*/assignments") : QStringLiteral(".*/toggle_status");
        // Enter runs the first row once for each of the three selected conversations, so three
        // POSTs are expected within five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.sim->requestsTo(QStringLiteral("POST"), path).size(), 3, 5000);
        if (!transfer)
            for (const SimRequest &r : m_app.sim->requestsTo(QStringLiteral("POST"), path))
                QCOMPARE(bodyOf(r).value(QLatin1String("status")).toString(), QStringLiteral("snoozed"));
        // After a bulk run, the selection empties.
        QTRY_COMPARE(selection->count(), 0);
    }
};

// Creates the application object and runs the private slots: initTestCase once, then init and
// cleanup around each test, with each data-driven test run once per row.
QTEST_MAIN(TestActionsView)
#include "tst_actionsview.moc"
