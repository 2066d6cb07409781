// The workspace's logic against the seeded simulator: tab loads and counts under the team and
// status filters, silent failures, the debounced live reload, the reload after the channel
// comes back, alerts, the profile refresh, and the in-place conversation list model.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/OpenConversation.h"
#include "models/AccountSwitcherModel.h"
#include "models/ConversationListModel.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/ChatwootApi.h"
#include "services/Notifications.h"
#include "services/Storage.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::await;

namespace {
// Drives the conversations workspace against an in-process simulator that is seeded afresh for
// each test. It asserts on what the screen shows, what the simulator recorded, and what the
// isolated stores hold. Most tests build a started screen with bound(), poll settled() or live(),
// and then compare tabs, counts and requests with what listing() derives from the simulator's own
// records. Faults and delays are scripted onto simulator routes to watch failure and ordering
// behaviour. Live behaviour is provoked by broadcasting on the simulator's channel hub and
// counting list GETs. Model tests drive ConversationListModel directly under
// QAbstractItemModelTester.
const QString kConversations = QStringLiteral("/api/v1/accounts/1/conversations");
// The three tab keys in the order every per-tab loop visits them. Each tab load is one GET to
// kConversations, so a full load of the workspace shows up as exactly three recorded requests, and
// two full reloads as six.
const QStringList kTabs{QStringLiteral("me"), QStringLiteral("unassigned"), QStringLiteral("all")};

// Maps each array element to its conversation id through conversation::id, keeping order and
// duplicates. A non-object element becomes an empty object through QJsonValue::toObject.
QList<qint64> ids(const QJsonArray &list) {
    QList<qint64> out;
    for (const QJsonValue &v : list)
        out.append(conversation::id(v.toObject()));
    return out;
}

// The ids of the rows a model holds, in row order, so one QCOMPARE checks both which rows are
// present and their order.
QList<qint64> ids(const ConversationListModel *model) {
    QList<qint64> out;
    for (const QJsonObject &c : model->records())
        out.append(conversation::id(c));
    return out;
}

// True once none of the three tabs reports loading. Tests poll it with QTRY to wait out the loads
// that start, a filter change or a reload kick off.
bool settled(const ConversationsScreen &screen) {
    return std::none_of(kTabs.cbegin(), kTabs.cend(),
                        [&](const QString &t) { return screen.tabs()->isLoading(t); });
}

// Builds the smallest record the list model reads: the id, the sender name under meta, and the
// preview under last_non_activity_message. For example, conv(7) gives the name "Contato 7" and the
// default preview "Oi". Because the same id always yields the same record, reloading an identical
// page changes no row.
QJsonObject conv(qint64 id, const QString &preview = QStringLiteral("Oi")) {
    QJsonObject sender{{QStringLiteral("name"), QStringLiteral("Contato %1").arg(id)}};
    QJsonObject meta{{QStringLiteral("sender"), sender}};
    QJsonObject last{{QStringLiteral("content"), preview}};
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("meta"), meta},
                       {QStringLiteral("last_non_activity_message"), last}};
}

// One conv() record per id, in the given order, with the default preview.
QJsonArray convs(const QList<qint64> &list) {
    QJsonArray out;
    for (qint64 id : list)
        out.append(conv(id));
    return out;
}
} // namespace

// Qt Test runs each private slot as a test, calling init before it and cleanup after it. The
// simulator and stores are therefore fresh for every test and every data row.
class TestWorkspace : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    // Started by init for each test. Tests read its state to compute expectations, script faults
    // on its routes, and count the requests it recorded and answered.
    std::unique_ptr<ChatwootSim> m_sim;

    // A server record aimed at the simulator, with the seeded agent token and a single account,
    // the admin one with the administrator role. The id is a fixed string, so records built by
    // separate calls upsert onto the same stored entry.
    ServerConfig simServer() const {
        ServerConfig s;
        s.id = QStringLiteral("1700000000000");
        s.url = m_sim->baseUrl().toString();
        s.token = SeedData::agentToken();
        s.accounts = {VozuAccount{SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"),
                                  QStringLiteral("administrator")}};
        return s;
    }
    // Creates a screen and shortens the cable's reconnect interval to 200 ms, so tests that drop
    // the channel see it come back quickly. It then starts the screen on the simulator and its
    // first account. start only sets the profile, side-data and tab loads going, so callers must
    // wait on settled() or live() before asserting.
    std::unique_ptr<ConversationsScreen> bound() {
        auto screen = std::make_unique<ConversationsScreen>();
        ChatwootCable::Intervals quick;
        quick.reconnect = std::chrono::milliseconds(200);
        screen->setCableIntervals(quick);
        const ServerConfig s = simServer();
        screen->start(s, s.accounts.first());
        return screen;
    }
    // What the server holds for a tab, from the simulator's own records: the first page (25, the
    // latest activity first), its rows without a team, and the counts of the filter.
    struct Listing {
        // Display ids of the tab's first page, in the server's order.
        QList<qint64> firstPage;
        // The members of firstPage whose teamId is 0, in the same order; this is what the default
        // without-team filter leaves on screen.
        QList<qint64> withoutTeam;
        // The three counters tally every conversation that passes the account, visibility, status
        // and team checks, not only the first page, so they can exceed the page length.
        int mine = 0;
        int unassigned = 0;
        int all = 0;
    };
    // Mirrors the server's filtering. A conversation is considered only if it is in the account,
    // the agent has a membership there that canSee allows, its status matches and, when a team is
    // given, its team matches. The counters are bumped before the tab test, so all three come out
    // the same whatever tab is asked. For example, 30 visible open conversations with 10 assigned
    // to the agent give tab "me" a firstPage of 10, with mine 10 and all 30.
    Listing listing(const QString &tab, const QString &status = QStringLiteral("open"),
                    std::optional<qint64> team = std::nullopt, qint64 account = SeedData::kAdminAccountId) {
        SimState &state = m_sim->state();
        // Null when the agent has no membership in the account; then every conversation is skipped
        // and everything in the Listing stays empty or zero.
        const SimMembership *viewer = state.membership(account, SeedData::kAgentId);
        Listing out;
        QList<const SimConversation *> shown;
        for (const SimConversation &c : state.conversations) {
            if (c.accountId != account || !viewer || !state.canSee(*viewer, c) || c.status != status ||
                (team && c.teamId != *team))
                continue;
            // The comparisons promote to 0 or 1, so each line adds one only when its condition
            // holds.
            out.mine += c.assigneeId == SeedData::kAgentId;
            out.unassigned += c.assigneeId == 0;
            ++out.all;
            // Only "me" and "unassigned" narrow the rows; "all", or any other string, keeps every
            // conversation that passed the filters.
            if ((tab == QLatin1String("me") && c.assigneeId != SeedData::kAgentId) ||
                (tab == QLatin1String("unassigned") && c.assigneeId != 0))
                continue;
            shown.append(&c);
        }
        // Latest activity first. stable_sort keeps the state's own order among equal timestamps,
        // so ties come out the same on every run.
        std::stable_sort(shown.begin(), shown.end(),
                         [](auto a, auto b) { return a->lastActivityAt > b->lastActivityAt; });
        // Takes at most 25 rows, since first() must not be asked for more than the list holds.
        for (const SimConversation *c : shown.first(std::min<qsizetype>(shown.size(), 25))) {
            out.firstPage.append(c->displayId);
            if (c->teamId == 0)
                out.withoutTeam.append(c->displayId);
        }
        return out;
    }
    // Counts recorded GETs to the list path, one per tab load. clearRequests starts the count
    // again from zero.
    qsizetype conversationRequests() const {
        return m_sim->requestsTo(QStringLiteral("GET"), kConversations).size();
    }
    // One exchange on a connection of its own: answers the simulator sent before it have been
    // read by the client once it is back.
    void roundTrip() const {
        ChatwootApi api(m_sim->baseUrl().toString(), SeedData::agentToken(), SeedData::kAdminAccountId);
        // await spins the event loop until the agents call completes, which gives the screen's
        // connections time to deliver the replies the simulator sent earlier.
        await(api.agents());
    }

private Q_SLOTS:
    // Resets OpenConversation first because its state outlives a test. The stores are isolated
    // before the simulator starts, so nothing reads or writes real storage. QVERIFY returns from
    // init, which fails the test, if the simulator did not start.
    void init() {
        OpenConversation::reset();
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
    }
    // Drops the simulator before the stores it may still touch through the screen's requests.
    void cleanup() {
        m_sim.reset();
        m_stores.reset();
    }

    // ---- loading and filters ----

    void startsWithConversationsWithoutTeam() {
        // A fresh screen starts on the without-team filter.
        auto screen = bound();
        QCOMPARE(screen->tabs()->teamFilter(), WorkspaceTabs::kWithoutTeam);
        QCOMPARE(screen->tabs()->teamFilterLabel(), QStringLiteral("Sem fila"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);

        // No request carries team_id and all ask for open conversations, so the without-team
        // filter is applied on the client, to the first page the server sent.
        const auto requests = m_sim->requestsTo(QStringLiteral("GET"), kConversations);
        QCOMPARE(requests.size(), 3);
        for (const SimRequest &r : requests) {
            QVERIFY(!r.query.hasQueryItem(QStringLiteral("team_id")));
            QCOMPARE(r.queryValue(QStringLiteral("status")), QStringLiteral("open"));
        }
        // Guards against a trivial pass: if no first page held a teamed conversation, lists equal
        // to withoutTeam would prove nothing about filtering.
        bool someHadTeam = false;
        for (const QString &tab : kTabs) {
            const Listing expected = listing(tab);
            someHadTeam = someHadTeam || expected.withoutTeam.size() < expected.firstPage.size();
            QCOMPARE(ids(screen->tabs()->list(tab)), expected.withoutTeam);
            // With the without-team filter a tab's count is the number of rows kept, not the
            // server's total.
            QCOMPARE(screen->tabs()->count(tab), int(expected.withoutTeam.size()));
        }
        QVERIFY2(someHadTeam, "the seed must give some conversations a team");
        // all() and list("all") are two views of the same rows.
        QCOMPARE(ids(screen->tabs()->all()), ids(screen->tabs()->list(QStringLiteral("all"))));
    }

    void tabsWaitForTheProfile() {
        // Holds back one profile answer by 800 ms. The trailing count limits how many matching
        // requests the fault applies to, which is why the tab tests elsewhere pass 3 for a load of
        // three tabs.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), SimFault::delay(800), 1);
        std::optional<qsizetype> beforeProfile; // conversation requests when the profile's answer went out
        bool loadingMeanwhile = true;
        // Declared before the connection so the handler can capture it by reference. bound() fills
        // it below, before the event loop can deliver any answer.
        std::unique_ptr<ConversationsScreen> screen;
        // Runs once, when the profile's answer leaves the simulator. It records how many list
        // requests had arrived by then and whether every tab was still loading; once beforeProfile
        // is set, later answers are ignored.
        connect(m_sim.get(), &ChatwootSim::requestAnswered, this, [&](const SimRequest &r) {
            if (r.path != QLatin1String("/api/v1/profile") || beforeProfile)
                return;
            beforeProfile = conversationRequests();
            for (const QString &tab : kTabs)
                loadingMeanwhile = loadingMeanwhile && screen->tabs()->isLoading(tab);
        });
        screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(beforeProfile.has_value(), 10000);
        // Cuts the handler, which captures locals, so no later answer reaches it.
        m_sim->disconnect(this);
        // Zero list requests before the profile answered shows the tab loads wait for it.
        QCOMPARE(*beforeProfile, 0);
        QVERIFY(loadingMeanwhile);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // After settling there is exactly one load per tab, with no duplicates queued during the
        // wait.
        QCOMPARE(conversationRequests(), 3);
    }

    void allTeamsCountsComeFromTheMeta() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // With all teams the counts come from the server's meta, so listing() is called without a
        // team to count every visible open conversation.
        screen->tabs()->setTeamFilter(WorkspaceTabs::kAllTeams);
        await(screen->tabs()->loadAllTask());
        QCOMPARE(screen->tabs()->teamFilterLabel(), QStringLiteral("Todas as filas"));

        const Listing all = listing(QStringLiteral("all"));
        QCOMPARE(screen->tabs()->countMine(), all.mine);
        QCOMPARE(screen->tabs()->countUnassigned(), all.unassigned);
        QCOMPARE(screen->tabs()->countAll(), all.all);
        QCOMPARE(ids(screen->tabs()->list(QStringLiteral("all"))), all.firstPage);
        // Only the first page is loaded, so a count can exceed the rows.
        QVERIFY2(screen->tabs()->countAll() > screen->tabs()->list(QStringLiteral("all")).size(),
                 "seed has more than a page");
    }

    void teamChangeKeepsRowsUntilEachAnswer() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // Waits for the teams so the first team's id and name can be taken from them.
        await(screen->tabs()->loadTeamsTask());
        QVERIFY(!screen->tabs()->teams().isEmpty());
        const QJsonObject team = screen->tabs()->teams().first().toObject();
        const qint64 teamId = team.value(QLatin1String("id")).toInteger();
        // The without-team rows, which must stay on screen while the team's loads are in flight.
        const QList<qint64> before = ids(screen->tabs()->all());
        QVERIFY(!before.isEmpty());

        // Clears the log so the loop at the end checks only the team's requests, and delays each
        // of the next three list answers by 600 ms.
        m_sim->clearRequests();
        m_sim->script(QStringLiteral("GET"), kConversations, SimFault::delay(600), 3);
        // The rows as they are when the first answer leaves the server.
        std::optional<QList<qint64>> meanwhile;
        bool loadingMeanwhile = false;
        // Snapshots the rows and the loading flag when the first answer leaves, that is while all
        // three team loads are still open.
        connect(m_sim.get(), &ChatwootSim::requestAnswered, this, [&](const SimRequest &) {
            if (meanwhile)
                return;
            meanwhile = ids(screen->tabs()->all());
            loadingMeanwhile = screen->tabs()->isLoading(QStringLiteral("all"));
        });
        screen->tabs()->setTeamFilter(teamId);
        QCOMPARE(screen->tabs()->teamFilterLabel(), team.value(QLatin1String("name")).toString());
        // Right after the filter change, before the event loop runs, the rows are untouched; a
        // status change, by contrast, empties them at once.
        QCOMPARE(ids(screen->tabs()->all()), before);
        QTRY_VERIFY_WITH_TIMEOUT(meanwhile.has_value(), 10000);
        m_sim->disconnect(this);
        QCOMPARE(*meanwhile, before);
        QVERIFY(loadingMeanwhile);

        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        const Listing expected = listing(QStringLiteral("all"), QStringLiteral("open"), teamId);
        QVERIFY(!expected.firstPage.isEmpty());
        QCOMPARE(ids(screen->tabs()->all()), expected.firstPage);
        // Under a team filter the count equals the rows the first page holds.
        QCOMPARE(screen->tabs()->countAll(), int(expected.firstPage.size()));
        // Every request after the change carries the new team id.
        for (const SimRequest &r : m_sim->requestsTo(QStringLiteral("GET"), kConversations))
            QCOMPARE(r.queryValue(QStringLiteral("team_id")), QString::number(teamId));
    }

    // Opened by its id while no list holds it (a notification, "#id" in the search, hidden by the
    // filter): the bar shows the contact, status and assignee the server has. When that read
    // fails it says "Conversa #id" rather than "Sem nome".
    void openedByIdOutsideTheLists_data() {
        // One run with the record read answering, one with it failing.
        QTest::addColumn<bool>("readFails");
        QTest::newRow("read") << false;
        QTest::newRow("read fails") << true;
    }
    void openedByIdOutsideTheLists() {
        QFETCH(bool, readFails);
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QCOMPARE(screen->tabs()->teamFilter(), WorkspaceTabs::kWithoutTeam);
        // The first admin-account conversation with a team; under the default without-team filter
        // none of the lists can hold it.
        SimConversation *hidden = nullptr;
        for (SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.teamId != 0 && !hidden)
                hidden = &c;
        QVERIFY(hidden);
        // Changes status and assignee in the simulator only, so the values the bar shows must come
        // from a fresh read of the record.
        hidden->status = QStringLiteral("pending");
        hidden->assigneeId = 3;
        const qint64 id = hidden->displayId;
        QCOMPARE(screen->tabs()->conversationRecord(id).size(), 1); // no list has it
        const QString name = m_sim->state().contact(SeedData::kAdminAccountId, hidden->contactId)->name;
        QVERIFY(!name.isEmpty());
        const QString recordPath = QStringLiteral("/api/v1/accounts/1/conversations/%1").arg(id);
        if (readFails)
            m_sim->script(QStringLiteral("GET"), recordPath, SimFault::status(500));
        bool recordAnswered = false;
        connect(m_sim.get(), &ChatwootSim::requestAnswered, screen.get(), [&](const SimRequest &r) {
            if (r.path == recordPath)
                recordAnswered = true;
        });

        // Parents the opened screens, so they are destroyed when the test returns.
        QObject owner;
        // The id is passed as a double, the way it arrives from QML.
        ConversationScreen *opened = screen->createConversation(double(id), &owner);
        if (!readFails) {
            QTRY_COMPARE_WITH_TIMEOUT(opened->contactName(), name, 10000);
            QCOMPARE(opened->contactInitial(), ConversationListModel::initialOf(name));
            QCOMPARE(opened->contactId(), hidden->contactId);
            QCOMPARE(opened->convStatus(), QStringLiteral("pending"));
            QCOMPARE(opened->assigneeId(), qint64(3));
        } else {
            // On failure the fields keep their defaults, so there is no change to poll for; the
            // test waits for the record's answer to go out instead.
            QTRY_VERIFY_WITH_TIMEOUT(recordAnswered, 10000);
            // The fallback reads "Conversa #id" with the initial "#", status "open" and assignee
            // 0, rather than the list's "Sem nome".
            QCOMPARE(opened->contactName(), QStringLiteral("Conversa #%1").arg(id));
            QCOMPARE(opened->contactInitial(), QStringLiteral("#"));
            QCOMPARE(opened->convStatus(), QStringLiteral("open"));
            QCOMPARE(opened->assigneeId(), qint64(0));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!opened->loading(), 10000);
        // Exactly one read of the record in either row; the failure is not retried.
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), recordPath).size(), 1);

        // One the lists hold opens from its tile's record and reads nothing more.
        const qint64 listed = ids(screen->tabs()->all()).value(0);
        QVERIFY(listed > 0);
        ConversationScreen *shown = screen->createConversation(double(listed), &owner);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->loading(), 10000);
        // A conversation the lists hold opens from its tile, so no read of its record path is
        // recorded.
        QVERIFY(m_sim
                    ->requestsTo(QStringLiteral("GET"),
                                 QStringLiteral("/api/v1/accounts/1/conversations/%1").arg(listed))
                    .isEmpty());
        QVERIFY(shown->contactName() != QStringLiteral("Conversa #%1").arg(listed));
    }

    void statusChangeEmptiesTheListsAtOnce() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // All teams, so the all list is not thinned by the team filter and has rows to lose.
        screen->tabs()->setTeamFilter(WorkspaceTabs::kAllTeams);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QVERIFY(screen->tabs()->all()->count() > 0);

        // Each of the next three answers is delayed by 400 ms, leaving time to observe the state
        // in between.
        m_sim->script(QStringLiteral("GET"), kConversations, SimFault::delay(400), 3);
        screen->tabs()->changeStatus(QStringLiteral("pending"));
        // Checked synchronously after changeStatus: every tab is already empty and loading before
        // any answer.
        for (const QString &tab : kTabs) {
            QCOMPARE(screen->tabs()->model(tab)->count(), 0);
            QVERIFY(screen->tabs()->list(tab).isEmpty());
            QVERIFY(screen->tabs()->isLoading(tab));
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QVERIFY(screen->tabs()->all()->count() > 0);
        // Every row is pending, so none of the open rows survived.
        for (const QJsonObject &c : screen->tabs()->all()->records())
            QCOMPARE(conversation::status(c), QStringLiteral("pending"));
    }

    // A slow answer for the old filter must not land on top of the new filter's rows.
    void overtakenAnswerIsNotShown() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        screen->tabs()->setTeamFilter(WorkspaceTabs::kAllTeams);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        m_sim->clearRequests();
        // Only the next three list answers, those of loadAll, are delayed by 1200 ms. The status
        // change 100 ms later sends three more that answer at once, so the old open answers arrive
        // after the resolved ones and must be dropped.
        m_sim->script(QStringLiteral("GET"), kConversations, SimFault::delay(1200), 3);
        screen->tabs()->loadAll();
        QTest::qWait(100);
        screen->tabs()->changeStatus(QStringLiteral("resolved"));
        // Three requests from loadAll plus three from the status change.
        QTRY_COMPARE_WITH_TIMEOUT(conversationRequests(), 6, 10000);
        // The old answers have come and gone.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->answeredTo(QStringLiteral("GET"), kConversations).size(), 6, 10000);
        roundTrip();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QVERIFY(screen->tabs()->all()->count() > 0);
        // Every row resolved: the late open answers did not replace the new filter's rows.
        for (const QJsonObject &c : screen->tabs()->all()->records())
            QCOMPARE(conversation::status(c), QStringLiteral("resolved"));
    }

    void failedLoadKeepsRowsAndCounts_data() {
        // Four ways a list load can fail: an error status, a body that is not JSON, a dropped
        // connection, and JSON whose payload is not an array.
        QTest::addColumn<SimFault>("fault");
        QTest::newRow("server error") << SimFault::status(500, R"({"error":"boom"})");
        QTest::newRow("not json") << SimFault::malformed();
        QTest::newRow("dropped") << SimFault::drop();
        QTest::newRow("payload not a list") << SimFault::answer(SimResponse::json(
            QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("payload"), 3}}}}));
    }
    // Snapshots each tab's rows and count, then runs one load under the fault. The rows and counts
    // must be unchanged, and every tab must have stopped loading.
    void failedLoadKeepsRowsAndCounts() {
        QFETCH(SimFault, fault);
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QHash<QString, QList<qint64>> rows;
        QHash<QString, int> counts;
        for (const QString &tab : kTabs) {
            rows.insert(tab, ids(screen->tabs()->model(tab)));
            counts.insert(tab, screen->tabs()->count(tab));
        }
        QVERIFY(!rows.value(QStringLiteral("all")).isEmpty());

        // No count is given, so every list request in this load meets the fault.
        m_sim->script(QStringLiteral("GET"), kConversations, fault);
        await(screen->tabs()->loadAllTask());
        for (const QString &tab : kTabs) {
            QCOMPARE(ids(screen->tabs()->model(tab)), rows.value(tab));
            QCOMPARE(screen->tabs()->count(tab), counts.value(tab));
            QVERIFY(!screen->tabs()->isLoading(tab));
        }
    }

    void failedSideDataKeepsDefaults() {
        // The path is a regular expression covering both the teams and the inboxes endpoints.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/(teams|inboxes)"),
                      SimFault::status(500));
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), SimFault::status(500));
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // Gives the failed side-data answers time to be handled after the tabs settle, so the
        // empty checks below are not just early.
        QTest::qWait(200);
        QVERIFY(screen->tabs()->teams().isEmpty());
        QVERIFY(screen->tabs()->channels().isEmpty());
        // With the profile refused, availability keeps its default "online".
        QCOMPARE(screen->availability()->value(), QStringLiteral("online"));
        // Without a profile there is no pubsub token and so no channel; the lists still load.
        QVERIFY(!screen->cable());
        QVERIFY(!screen->live());
        QVERIFY(screen->tabs()->all()->count() > 0);
    }

    void sideDataLoads() {
        auto screen = bound();
        // Waits for both teams and channels, the two side loads.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->tabs()->teams().isEmpty() && !screen->tabs()->channels().isEmpty(),
                                 10000);
        // channels maps inbox ids to channel types, so values() lists the types.
        QVERIFY(screen->tabs()->channels().values().contains(QStringLiteral("Channel::Whatsapp")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // Every row's badge comes from its inbox, as the server has it.
        const ConversationListModel *all = screen->tabs()->all();
        QSet<QString> kinds;
        for (int i = 0; i < all->count(); ++i) {
            SimState &state = m_sim->state();
            // Looks up the simulator's conversation by the row's display id, then its inbox's
            // channel type, and expects the row's ChannelTypeRole to match.
            const SimConversation *c = state.conversation(SeedData::kAdminAccountId, ids(all).at(i));
            QVERIFY(c);
            const QString kind = state.inbox(SeedData::kAdminAccountId, c->inboxId)->channelType;
            QCOMPARE(all->data(all->index(i), ConversationListModel::ChannelTypeRole).toString(), kind);
            kinds.insert(kind);
        }
        // Guards against a trivial pass where every inbox has the same kind.
        QVERIFY2(kinds.size() > 1, "the seed's rows come from inboxes of more than one kind");
    }

    void meTabShowsOnlyTheAgentsConversations() {
        // An answer mixing in other agents' and unassigned conversations, for every tab.
        QJsonArray payload;
        // Four conversations, 101 to 104. The first three are assigned to ids 1, 2 and 3, and 104
        // has no assignee.
        for (qint64 id = 1; id <= 4; ++id) {
            QJsonObject c = conv(100 + id);
            QJsonObject meta = c.value(QLatin1String("meta")).toObject();
            if (id != 4)
                meta.insert(QStringLiteral("assignee"), QJsonObject{{QStringLiteral("id"), id}});
            c.insert(QStringLiteral("meta"), meta);
            payload.append(c);
        }
        const QJsonObject answer{{QStringLiteral("data"), QJsonObject{{QStringLiteral("payload"), payload}}}};
        // Replaces the list route, so every tab, whatever it asks for, receives this same answer.
        m_sim->route(QStringLiteral("GET"), kConversations,
                     [answer](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(answer);
                     });
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // The "me" tab keeps only 101, the one assigned to id 1, while "all" keeps every row the
        // answer holds.
        QCOMPARE(ids(screen->tabs()->mine()), QList<qint64>{101});
        QCOMPARE(ids(screen->tabs()->all()), (QList<qint64>{101, 102, 103, 104}));
    }

    void adminRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("admin");
        // An empty role counts as admin. The comparison is case sensitive, so "Administrator" does
        // not.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("administrator") << QStringLiteral("administrator") << true;
        QTest::newRow("agent") << QStringLiteral("agent") << false;
        QTest::newRow("other case") << QStringLiteral("Administrator") << false;
    }
    void adminRole() {
        QFETCH(QString, role);
        QFETCH(bool, admin);
        QCOMPARE(ConversationsScreen::isAdminRole(role), admin);
    }

    void teamLabel_data() {
        // kAllTeams gives "Todas as filas", kWithoutTeam gives "Sem fila", a team without a name
        // gives "Fila", and an id missing from the teams falls back to the all-teams label.
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << WorkspaceTabs::kAllTeams << QStringLiteral("Todas as filas");
        QTest::newRow("without team") << WorkspaceTabs::kWithoutTeam << QStringLiteral("Sem fila");
        QTest::newRow("named team") << qint64(7) << QStringLiteral("Financeiro");
        QTest::newRow("team without name") << qint64(8) << QStringLiteral("Fila");
        QTest::newRow("unknown team") << qint64(99) << QStringLiteral("Todas as filas");
    }
    void teamLabel() {
        QFETCH(qint64, filter);
        QFETCH(QString, label);
        QJsonArray teams{
            QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Financeiro")}},
            QJsonObject{{QStringLiteral("id"), 8}}};
        // A fixed answer of two teams: 7 with a name and 8 without.
        m_sim->route(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams"),
                     [teams](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(teams);
                     });
        auto screen = bound();
        // The teams must be loaded before the filter is set, or the label lookup would find
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(screen->tabs()->teams().size() == 2, 10000);
        screen->tabs()->setTeamFilter(filter);
        QCOMPARE(screen->tabs()->teamFilterLabel(), label);
    }

    // ---- the stored server record ----

    // ---- the account switcher ----

    void switcherRows_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows"); // "name|detail"
        // A role adds " · role" to the detail; an empty role leaves only "Conta #id".
        const QString admin = QStringLiteral("QAV Atendimento|Conta #1 · administrator");
        const QString agent = QStringLiteral("Loja Vozu|Conta #2 · agent");
        const QString noRole = QStringLiteral("Filial Sul|Conta #7");
        // An empty query shows every account in the order given. Otherwise the trimmed query
        // matches any part of the name, ignoring case, but never the detail.
        QTest::newRow("everything, stored order") << QString() << QStringList{admin, agent, noRole};
        QTest::newRow("trimmed, any case") << QStringLiteral("  LOJA ") << QStringList{agent};
        QTest::newRow("part of a name") << QStringLiteral("su") << QStringList{noRole};
        QTest::newRow("the detail is not searched") << QStringLiteral("conta") << QStringList();
        QTest::newRow("nothing") << QStringLiteral("xyz") << QStringList();
    }
    void switcherRows() {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        // Builds the QVariantMap the model takes, with the id as a double as it would arrive from
        // QML.
        const auto account = [](qint64 id, const char *name, const char *role) {
            return QVariantMap{{QStringLiteral("id"), double(id)},
                               {QStringLiteral("name"), QString::fromUtf8(name)},
                               {QStringLiteral("role"), QString::fromUtf8(role)}};
        };
        AccountSwitcherModel model;
        model.setAccounts({account(1, "QAV Atendimento", "administrator"), account(2, "Loja Vozu", "agent"),
                           account(7, "Filial Sul", "")});
        model.setQuery(query);
        // Marks account 2 as current; the loop then checks CurrentRole is true exactly on the row
        // whose id is 2, and only if that row is shown.
        model.setCurrentValue(2);
        QStringList shown;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex at = model.index(i);
            shown.append(at.data(AccountSwitcherModel::NameRole).toString() + QLatin1Char('|') +
                         at.data(AccountSwitcherModel::DetailRole).toString());
            QCOMPARE(at.data(AccountSwitcherModel::CurrentRole).toBool(),
                     at.data(AccountSwitcherModel::AccountIdRole).toDouble() == 2);
        }
        QCOMPARE(shown, rows);
        // count agrees with the number of filtered rows.
        QCOMPARE(model.count(), rows.size());
    }

    void switchingToTheCurrentAccountChangesNothing() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        AccountSession *session = screen->session();
        QVERIFY(session);
        const qsizetype before = conversationRequests();
        // Switching to the account already shown keeps the same session and sends no list request,
        // and the rows stay.
        screen->switchAccount(SeedData::kAdminAccountId);
        // Leaves time for any load a switch would have started.
        QTest::qWait(200);
        QCOMPARE(screen->session(), session);
        QCOMPARE(conversationRequests(), before);
        QVERIFY(!screen->tabs()->list(QStringLiteral("all")).isEmpty());
    }

    // The profile refresh fails, so the stored list is used; the switch empties the lists at
    // once, drops what the old account still had on its way, and loads the new account in a
    // session of its own.
    void switchingAccountsStartsAFreshSession() {
        ServerConfig s = simServer();
        // Adds a second account that the switch below moves to.
        s.accounts.append({SeedData::kAgentAccountId, QStringLiteral("Loja Vozu"), QStringLiteral("agent")});
        // Stores the record, so the failed profile refresh falls back to this stored list of two
        // accounts.
        await(Storage::upsertServer(s));
        // Started directly rather than through bound(), so the cable keeps its default intervals.
        auto screen = std::make_unique<ConversationsScreen>();
        screen->start(s, s.accounts.first());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QVERIFY(!screen->tabs()->list(QStringLiteral("all")).isEmpty());

        // The refresh's profile read fails with an empty JSON object as its body.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), SimFault::status(500, "{}"));
        QSignalSpy serverChanged(screen.get(), &ConversationsScreen::serverChanged);
        const qsizetype profiles =
            m_sim->answeredTo(QStringLiteral("GET"), QStringLiteral("/api/v1/profile")).size();
        await(screen->ensurePubsubTask()); // what refreshAccounts runs, to its end
        QCOMPARE(m_sim->answeredTo(QStringLiteral("GET"), QStringLiteral("/api/v1/profile")).size(),
                 profiles + 1);
        // The failed refresh neither emits serverChanged nor drops the stored second account.
        QCOMPARE(serverChanged.size(), 0);
        QCOMPARE(screen->accountsList().size(), 2);

        // Delays the old account's list loads by 400 ms, keeping one in flight when the switch
        // happens.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/conversations.*"),
                      SimFault::delay(400));
        // One more all-tab load, the fourth list request, which is still in flight during the
        // switch.
        screen->tabs()->load(QStringLiteral("all"));
        QTRY_COMPARE(conversationRequests(), 4);
        AccountSession *old = screen->session();
        // The new session, name and id, and the emptied lists, all hold synchronously after
        // switchAccount returns.
        screen->switchAccount(SeedData::kAgentAccountId);
        QVERIFY(screen->session() && screen->session() != old);
        QCOMPARE(screen->accountName(), QStringLiteral("Loja Vozu"));
        QCOMPARE(screen->accountIdValue(), double(SeedData::kAgentAccountId));
        for (const QString &tab : kTabs)
            QVERIFY(screen->tabs()->list(tab).isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        // The old account's answers went out and were read.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->answeredTo(QStringLiteral("GET"), kConversations).size(),
                                  m_sim->requestsTo(QStringLiteral("GET"), kConversations).size(), 10000);
        roundTrip();
        // The second account's without-team rows. Equality shows the delayed answers from the
        // first account were dropped and did not mix in.
        const QList<qint64> expected =
            listing(QStringLiteral("all"), QStringLiteral("open"), std::nullopt, SeedData::kAgentAccountId)
                .withoutTeam;
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ids(screen->tabs()->list(QStringLiteral("all"))), expected);
        // The last opened account is stored, and its second member is the account id.
        const auto last = await(Storage::getLast());
        QVERIFY(last);
        QCOMPARE(last->second, SeedData::kAgentAccountId);
    }

    void availabilityShowsAtOnceAndComesBackOnFailure() {
        // The part alone, over a session of its own.
        const auto session = TestSupport::session(*m_sim);
        AgentAvailability availability;
        availability.bind(session.get());
        const QString path = QStringLiteral("/api/v1/profile/availability");
        QSignalSpy changed(&availability, &AgentAvailability::valueChanged);

        // choose shows the value at once and only then posts it.
        availability.choose(QStringLiteral("busy"));
        QCOMPARE(availability.value(), QStringLiteral("busy")); // before any answer
        QCOMPARE(availability.label(), QStringLiteral("Ocupado"));
        QCOMPARE(availability.color(), QColor::fromRgba(0xFFF59E0B));
        QTRY_COMPARE(m_sim->requestsTo(QStringLiteral("POST"), path).size(), 1);
        // The body nests the value under profile.availability.
        const QJsonObject sent = m_sim->requestsTo(QStringLiteral("POST"), path).first().json().toObject();
        QCOMPARE(
            sent.value(QLatin1String("profile")).toObject().value(QLatin1String("availability")).toString(),
            QStringLiteral("busy"));
        // A successful answer leaves the chosen value in place.
        QTest::qWait(100);
        QCOMPARE(availability.value(), QStringLiteral("busy"));

        // Fails only the next availability post.
        m_sim->script(QStringLiteral("POST"), path, SimFault::status(500), 1);
        changed.clear();
        availability.choose(QStringLiteral("offline"));
        QCOMPARE(availability.value(), QStringLiteral("offline"));
        QCOMPARE(availability.label(), QStringLiteral("Invisível"));
        QTRY_COMPARE(availability.value(), QStringLiteral("busy"));
        // One valueChanged for showing "offline" and one for restoring "busy" after the failure.
        QCOMPARE(changed.size(), 2); // shown, then put back
        QCOMPARE(m_sim->requestsTo(QStringLiteral("POST"), path).size(), 2);
    }

    // The server's answer to a load that was on its way when the agent chose never overwrites
    // the choice.
    void availabilityChosenDuringItsLoadStays() {
        const auto session = TestSupport::session(*m_sim);
        AgentAvailability availability;
        availability.bind(session.get());
        // Fails only the one profile read that the load below makes.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"), SimFault::status(500), 1);
        // Started before the choice, so its answer arrives after it.
        auto load = availability.loadTask(); // a refused profile reads as "online"
        availability.choose(QStringLiteral("busy"));
        await(std::move(load));
        QTest::qWait(100);
        QCOMPARE(availability.value(), QStringLiteral("busy"));
    }

    void disposedWorkspaceLoadsNothing() {
        auto screen = bound();
        // Waits for live too, so the cable exists for dispose to remove.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->live(), 10000);
        const qsizetype before = conversationRequests();
        // dispose drops the cable and the live flag synchronously.
        screen->dispose();
        QVERIFY(!screen->cable());
        QVERIFY(!screen->live());
        // A load asked for after dispose sends nothing.
        screen->tabs()->loadAll();
        QTest::qWait(200);
        QCOMPARE(conversationRequests(), before);
    }

    void availabilityTexts_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("online") << "online" << QStringLiteral("Disponível") << QColor::fromRgba(0xFF00B894);
        QTest::newRow("busy") << "busy" << QStringLiteral("Ocupado") << QColor::fromRgba(0xFFF59E0B);
        QTest::newRow("offline") << "offline" << QStringLiteral("Invisível") << QColor::fromRgba(0xFF94A3B8);
        // An unknown value gives an empty label and the same color as "offline".
        QTest::newRow("unknown") << "away" << QString() << QColor::fromRgba(0xFF94A3B8);
    }
    void availabilityTexts() {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QCOMPARE(AgentAvailability::labelOf(value), label);
        QCOMPARE(AgentAvailability::colorOf(value), color);
    }

    void profileRefreshesTheStoredRecord() {
        // A stored record with a token, agent id, e-mail and name that the profile refresh could
        // overwrite.
        ServerConfig stale = simServer();
        stale.pubsubToken = QStringLiteral("old-pubsub");
        stale.agentName = QStringLiteral("Nome antigo");
        stale.agentId = 42;
        stale.agentEmail = QStringLiteral("antigo@qav.com.br");
        await(Storage::upsertServer(stale));
        // A profile that leaves the token, the id and the e-mail out.
        const QJsonObject profile{
            {QStringLiteral("id"), 0},
            {QStringLiteral("name"), QStringLiteral("Ana Souza")},
            {QStringLiteral("pubsub_token"), QString()},
            {QStringLiteral("accounts"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                    {QStringLiteral("name"), QStringLiteral("QAV Novo")},
                                    {QStringLiteral("role"), QStringLiteral("agent")}}}}};
        // Every profile read returns this answer.
        m_sim->route(QStringLiteral("GET"), QStringLiteral("/api/v1/profile"),
                     [profile](const SimRequest &, const QRegularExpressionMatch &) {
                         return SimResponse::json(profile);
                     });

        // Started directly with the stale record, so the refresh runs against it.
        ConversationsScreen screen;
        screen.start(stale, stale.accounts.first());
        QTRY_VERIFY_WITH_TIMEOUT(settled(screen), 10000);
        const QList<ServerConfig> stored = await(Storage::loadServers());
        QCOMPARE(stored.size(), 1);
        // The zero id, the empty token and the absent e-mail leave the stored values alone, while
        // the name and the accounts are replaced.
        QCOMPARE(stored.first().pubsubToken, QStringLiteral("old-pubsub"));
        QCOMPARE(stored.first().agentId, 42);
        QCOMPARE(stored.first().agentEmail, QStringLiteral("antigo@qav.com.br"));
        QCOMPARE(stored.first().agentName, QStringLiteral("Ana Souza"));
        QCOMPARE(stored.first().accounts.size(), 1);
        QCOMPARE(stored.first().accounts.first().name, QStringLiteral("QAV Novo"));
        // The screen holds the same record it stored.
        QCOMPARE(screen.server(), stored.first());
    }

    void profileFillsTheTokenAndGoesLive() {
        auto screen = bound();
        // Going live needs the pubsub token, which the profile supplied and the store now holds.
        QTRY_VERIFY_WITH_TIMEOUT(screen->live(), 10000);
        const QList<ServerConfig> stored = await(Storage::loadServers());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().pubsubToken, SeedData::agentPubsubToken());
        QCOMPARE(stored.first().agentId, SeedData::kAgentId);
        QVERIFY(!stored.first().agentName.isEmpty());
    }

    // ---- live updates ----

    void burstOfEventsGivesOneReloadAfterTheLast() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(screen->live() && settled(*screen), 10000);
        // Only the burst's own events count: the channel may carry others (presence) meanwhile.
        int burst = 0;
        // Counts only message.created events, ignoring others the channel carries.
        const QMetaObject::Connection counting =
            connect(screen->cable(), &ChatwootCable::eventArrived, this, [&burst](const CableEvent &e) {
                if (e.event == QLatin1String("message.created"))
                    ++burst;
            });
        // Disconnects on every exit, including QSKIP and a failed QTRY, because the handler
        // captures the local counter.
        const auto stopCounting = qScopeGuard([counting] { QObject::disconnect(counting); });
        // Only reloads after this point count.
        m_sim->clearRequests();

        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        // Ten events, each awaited on arrival, about 100 ms apart. Their arrival times are kept so
        // the gaps can be checked.
        for (int i = 0; i < 10; ++i) {
            m_sim->cable().broadcast(
                SeedData::agentPubsubToken(), QStringLiteral("message.created"),
                QJsonObject{{QStringLiteral("message_type"), 1}, {QStringLiteral("conversation_id"), 1}});
            QTRY_COMPARE_WITH_TIMEOUT(burst, i + 1, 5000);
            arrivals.append(clock.elapsed());
            QTest::qWait(100);
        }
        // A gap of 450 ms or more would leave room for a reload between events, so the burst is
        // skipped rather than judged on such a run.
        for (int i = 1; i < arrivals.size(); ++i)
            if (arrivals.at(i) - arrivals.at(i - 1) >= 450)
                QSKIP("events arrived too far apart on this loaded machine for a burst");
        const qint64 last = arrivals.last();
        // Nothing reloaded during the burst.
        QCOMPARE(conversationRequests(), 0);

        // Exactly one reload of the three tabs, and not before 400 ms after the last event.
        QTRY_COMPARE_WITH_TIMEOUT(conversationRequests(), 3, 10000);
        const qint64 reloadedAt = clock.elapsed();
        QVERIFY2(reloadedAt - last >= 400,
                 qPrintable(QStringLiteral("reloaded %1 ms after the last event").arg(reloadedAt - last)));
        // A further second brings no second reload.
        QTest::qWait(1000);
        QCOMPARE(conversationRequests(), 3);
    }

    // A stored record that cannot be read (a failing store, a damaged record) or is gone: the tabs
    // stop spinning and the error says so; "Tentar de novo" reads the record again and opens the
    // workspace.
    void unreadableOrMissingRecordShowsTheError_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        const QString unreadable =
            QStringLiteral("Não foi possível ler os servidores salvos neste computador.");
        QTest::newRow("store fails") << QStringLiteral("failing") << unreadable;
        QTest::newRow("record damaged") << QStringLiteral("damaged") << unreadable;
        QTest::newRow("gone") << QString()
                              << QStringLiteral("Esta conta não está mais salva neste computador.");
    }
    void unreadableOrMissingRecordShowsTheError() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        const ServerConfig s = simServer();
        if (stored == QLatin1String("failing")) {
            await(Storage::upsertServer(s));
            m_stores->secure->failReads = true;
        } else if (stored == QLatin1String("damaged")) {
            QJsonObject record = QJsonDocument::fromJson(s.toJson().toJson()).object();
            record.insert(QStringLiteral("agentId"), QStringLiteral("sete"));
            m_stores->secure->entries.insert(Storage::kServers,
                                             QString::fromUtf8(QJsonDocument(QJsonArray{record}).toJson()));
        }
        ConversationsScreen screen;
        QVERIFY(screen.tabs()->isLoading(kTabs.first()));
        screen.open(s.id, SeedData::kAdminAccountId);
        QTRY_COMPARE_WITH_TIMEOUT(screen.openError(), text, 5000);
        QVERIFY(settled(screen));
        QCOMPARE(conversationRequests(), 0);

        m_stores->secure->failReads = false;
        if (stored != QLatin1String("failing"))
            await(Storage::upsertServer(s));
        screen.retryOpen();
        QVERIFY(screen.openError().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(conversationRequests(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(screen), 10000);
        QVERIFY(screen.openError().isEmpty());
    }

    // Only a pull shows the refresh mark, until its load completes; live reloads, filter changes
    // and the other tabs never do.
    void onlyAPullMarksATabRefreshing() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QSignalSpy marks(screen->tabs(), &WorkspaceTabs::refreshingChanged);
        screen->tabs()->loadAll();
        screen->tabs()->changeStatus(QStringLiteral("pending"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
        QCOMPARE(marks.size(), 0);

        m_sim->script(QStringLiteral("GET"), kConversations, SimFault::delay(300), 1);
        screen->tabs()->refresh(QStringLiteral("me"));
        QVERIFY(screen->tabs()->isRefreshing(QStringLiteral("me")));
        QVERIFY(!screen->tabs()->isRefreshing(QStringLiteral("all")));
        QCOMPARE(screen->tabs()->refreshingMap().value(QStringLiteral("me")).toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->tabs()->isRefreshing(QStringLiteral("me")), 10000);
        QCOMPARE(marks.size(), 2);
    }

    // A stream that never pauses long enough for the debounce still reloads, at the ceiling.
    void steadyStreamStillReloads() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(screen->live() && settled(*screen), 10000);
        // A debounce longer than the whole test: only the ceiling, counted from the first event
        // of the stream, can reload while the events keep coming.
        screen->setReloadDelay(std::chrono::minutes(10), std::chrono::milliseconds(900));
        QSignalSpy received(screen->cable(), &ChatwootCable::eventArrived);
        m_sim->clearRequests();

        // Two reloads of the three tabs, the events about a tenth of a second apart until then.
        for (int i = 0; i < 100 && conversationRequests() < 6; ++i) {
            m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("conversation.updated"),
                                     QJsonObject{{QStringLiteral("id"), 1}});
            QTRY_COMPARE_WITH_TIMEOUT(received.size(), i + 1, 5000);
            QTest::qWait(100);
        }
        // Prints the request count when it falls short.
        QVERIFY2(conversationRequests() >= 6, qPrintable(QString::number(conversationRequests())));
    }

    void ignoredEventsDoNotReload() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(screen->live() && settled(*screen), 10000);
        QSignalSpy received(screen->cable(), &ChatwootCable::eventArrived);
        m_sim->clearRequests();
        // A typing event is handled by the channel but must not reload the lists.
        m_sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("conversation.typing_on"),
                                 QJsonObject{{QStringLiteral("conversation_id"), 1}});
        // Only the typing event counts: on a slow run the channel may still bring what the
        // server sent at subscription (presence) after the screen has settled.
        const auto typing = [&received] {
            return std::count_if(received.cbegin(), received.cend(), [](const QList<QVariant> &args) {
                return args.at(0).value<CableEvent>().event == QLatin1String("conversation.typing_on");
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(typing(), 1, 5000);
        // After it arrives, nearly a second passes with no list request.
        QTest::qWait(900);
        QCOMPARE(conversationRequests(), 0);
    }

    // On the session's shared channel: a conversation opened while the channel is down, a
    // message created meanwhile, and the lists, all fetched again when the channel returns and
    // not when it drops.
    void sharedChannelsReturnReloadsTheListsAndTheOpenConversation() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(screen->live() && settled(*screen), 10000);
        AccountSession *session = screen->session();
        QVERIFY(session && session->cable());
        // The first conversation in the all list, which the pane opens during the outage.
        const qint64 conv = conversation::id(screen->tabs()->all()->records().first());
        const QString messagesPath = QStringLiteral("%1/%2/messages").arg(kConversations).arg(conv);

        // Reconnects are refused until the message is on the server.
        m_sim->cable().setAdmission(CableHub::Admission::CloseOnOpen);
        // The count before the drop, so the attempts after it can be told apart.
        const int attempts = m_sim->cable().acceptedCount();
        m_sim->clearRequests();
        m_sim->cable().dropConnections(CableHub::Drop::Abort);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->live(), 10000);

        ConversationScreen pane;
        // A pane opened on the session shares the session's cable rather than owning one.
        pane.open(TestSupport::conversationParams(session, conv));
        QCOMPARE(pane.cable(), session->cable());
        QVERIFY(!pane.ownsCable());
        // The pane's first and only message read while the channel is down.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.loading(), 10000);
        const QString during = QStringLiteral("criada durante a queda");
        ChatwootApi other(m_sim->baseUrl().toString(), SeedData::agentToken(), SeedData::kAdminAccountId);
        // Sent on a separate client while the channel is down, so the pane cannot learn of it.
        await(other.sendText(conv, during, false));
        QVERIFY(pane.messages()->messages().last().content != during);

        // Several refused attempts, longer than the debounce of a reload the drop would have asked for.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->cable().acceptedCount() >= attempts + 4, 10000);
        QVERIFY(!screen->live());
        QCOMPARE(conversationRequests(), 0);
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), messagesPath).size(), 1);

        // Reconnects are admitted again. Going live makes the pane read its messages a second time
        // and the tabs reload once, three requests.
        m_sim->cable().setAdmission(CableHub::Admission::Accept);
        QTRY_VERIFY_WITH_TIMEOUT(screen->live(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pane.messages()->messages().last().content, during, 10000);
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), messagesPath).size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(conversationRequests(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 10000);
    }

    void reloadsOnceWhenTheChannelComesBack() {
        auto screen = bound();
        QTRY_VERIFY_WITH_TIMEOUT(screen->live() && settled(*screen), 10000);
        // The first confirmation after binding adds no reload of its own.
        QTest::qWait(700);
        QCOMPARE(conversationRequests(), 3);

        m_sim->clearRequests();
        QSignalSpy liveSpy(screen.get(), &ConversationsScreen::liveChanged);
        // An aborted drop, then the 200 ms reconnect set by bound().
        m_sim->cable().dropConnections(CableHub::Drop::Abort);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->live(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->live(), 10000);
        // One liveChanged going down and one coming back.
        QCOMPARE(liveSpy.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(conversationRequests(), 3, 10000);
        // No second reload follows the one for the return.
        QTest::qWait(700);
        QCOMPARE(conversationRequests(), 3);
    }

    // ---- alerts ----

    void alertRules_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("alert");
        // Builds a message event payload. An undefined private value leaves the "private" key out
        // entirely.
        const auto msg = [](const QJsonValue &type, const QJsonValue &priv, qint64 conversation) {
            QJsonObject o{{QStringLiteral("message_type"), type},
                          {QStringLiteral("conversation_id"), conversation}};
            if (!priv.isUndefined())
                o.insert(QStringLiteral("private"), priv);
            return o;
        };
        const QString created = QStringLiteral("message.created");
        // The conversation passed as open is 9. An incoming message, numeric 0 or "incoming", for
        // any other conversation alerts, while outgoing, private or untyped messages do not.
        QTest::newRow("incoming number") << created << msg(0, QJsonValue::Undefined, 5) << true;
        QTest::newRow("incoming text") << created << msg(QStringLiteral("incoming"), false, 5) << true;
        QTest::newRow("outgoing number") << created << msg(1, false, 5) << false;
        QTest::newRow("outgoing text") << created << msg(QStringLiteral("outgoing"), false, 5) << false;
        QTest::newRow("private incoming") << created << msg(QStringLiteral("incoming"), true, 5) << false;
        QTest::newRow("no type") << created << QJsonObject{{QStringLiteral("conversation_id"), 5}} << false;
        // Conversation 9 is open and never alerts, whether its id comes as a number, as text, or
        // only inside the conversation object with a null conversation_id.
        QTest::newRow("open conversation") << created << msg(0, false, 9) << false;
        QTest::newRow("open conversation, id as text")
            << created
            << QJsonObject{{QStringLiteral("message_type"), 0},
                           {QStringLiteral("conversation_id"), QStringLiteral("9")}}
            << false;
        QTest::newRow("open conversation, id only in the conversation")
            << created
            << QJsonObject{{QStringLiteral("message_type"), 0},
                           {QStringLiteral("conversation_id"), QJsonValue::Null},
                           {QStringLiteral("conversation"), QJsonObject{{QStringLiteral("id"), 9}}}}
            << false;
        // A message with no conversation id at all still alerts.
        QTest::newRow("no conversation at all")
            << created << QJsonObject{{QStringLiteral("message_type"), 0}} << true;
        // Only message.created can alert.
        QTest::newRow("other event") << QStringLiteral("conversation.created") << msg(0, false, 5) << false;
    }
    void alertRules() {
        QFETCH(QString, event);
        QFETCH(QJsonObject, data);
        QFETCH(bool, alert);
        QCOMPARE(WorkspaceAlerts::isAlertable(CableEvent{event, data}, qint64(9)), alert);
    }

    // A click on a notification asks for that conversation; a replaced workspace stays quiet.
    void notificationClickAsksForTheConversation() {
        AppServices services;
        // Built on the services, so it listens to their notifications without being started.
        ConversationsScreen screen(&services);
        QSignalSpy requested(screen.alerts(), &WorkspaceAlerts::conversationRequested);
        // 42 is forwarded as a request, and 0 is ignored.
        Q_EMIT services.notifications()->conversationActivated(42);
        Q_EMIT services.notifications()->conversationActivated(0);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toLongLong(), 42);
        screen.dispose();
        // After dispose the screen forwards nothing more.
        Q_EMIT services.notifications()->conversationActivated(43);
        QCOMPARE(requested.size(), 1);
    }

    // Through the live channel: the preference and the open conversation decide, the lists
    // reload either way.
    void alertsOverTheChannel_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("open");
        QTest::addColumn<bool>("alert");
        // Alerts need the preference on and the message's conversation, 7, not to be the open one.
        QTest::newRow("on") << true << qint64(0) << true;
        QTest::newRow("switched off") << false << qint64(0) << false;
        QTest::newRow("conversation open") << true << qint64(7) << false;
        QTest::newRow("another one open") << true << qint64(8) << true;
    }
    void alertsOverTheChannel() {
        QFETCH(bool, enabled);
        QFETCH(qint64, open);
        QFETCH(bool, alert);
        // Stored before the screen starts.
        await(Storage::setNotifications(enabled));
        // A zero open value means no conversation is set as open.
        if (open)
            OpenConversation::set(open);
        auto screen = bound();
        // A 50 ms debounce, so the reload comes quickly.
        screen->setReloadDelay(std::chrono::milliseconds(50));
        QTRY_VERIFY_WITH_TIMEOUT(screen->live() && settled(*screen), 10000);
        QSignalSpy alerts(screen->alerts(), &WorkspaceAlerts::notificationRequested);
        m_sim->clearRequests();
        // An incoming message with a sender and content for conversation 7.
        m_sim->cable().broadcast(
            SeedData::agentPubsubToken(), QStringLiteral("message.created"),
            QJsonObject{
                {QStringLiteral("message_type"), 0},
                {QStringLiteral("conversation_id"), 7},
                {QStringLiteral("content"), QStringLiteral("Meu pedido chegou?")},
                {QStringLiteral("sender"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Carla")}}}});
        // The lists reload in every row, whether or not an alert follows.
        QTRY_COMPARE_WITH_TIMEOUT(conversationRequests(), 3, 10000);
        if (alert) {
            QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, 5000);
            // The arguments are the sender name, the content and the conversation id.
            QCOMPARE(alerts.first().at(0).toString(), QStringLiteral("Carla"));
            QCOMPARE(alerts.first().at(1).toString(), QStringLiteral("Meu pedido chegou?"));
            QCOMPARE(alerts.first().at(2).toLongLong(), 7);
        } else {
            // Gives an alert time to arrive before asserting none did.
            QTest::qWait(300);
            QCOMPARE(alerts.size(), 0);
        }
    }

    void openConversationIsClearedOnlyByItsHolder() {
        OpenConversation::set(3);
        OpenConversation::set(4);
        // Clearing an id that no longer holds the slot leaves the current one; clearing the holder
        // empties it.
        OpenConversation::clear(3);
        QCOMPARE(OpenConversation::id(), std::optional<qint64>(4));
        OpenConversation::clear(4);
        QVERIFY(!OpenConversation::id());
    }

    // ---- the list model ----

    void reloadWithOneChangeUpdatesOneRow() {
        // Not started; only its three tab models are used.
        ConversationsScreen screen;
        QList<ConversationListModel *> models{screen.tabs()->mine(), screen.tabs()->unassigned(),
                                              screen.tabs()->all()};
        // Each tester checks its model's invariants on every signal and fails the test through
        // QtTest.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        // Held by shared_ptr because QSignalSpy cannot be copied into a list.
        QList<std::shared_ptr<QSignalSpy>> changed, inserted, removed, moved, reset;
        QList<QJsonArray> pages;
        for (int t = 0; t < 3; ++t) {
            ConversationListModel *m = models.at(t);
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::QtTest));
            QList<qint64> list;
            // The pages hold ids 1–25, 101–125 and 201–225, so the tabs never share an id.
            for (int i = 0; i < 25; ++i)
                list.append(t * 100 + i + 1);
            pages.append(convs(list));
            m->setConversations(pages.last());
            QCOMPARE(m->count(), 25);
            changed.append(std::make_shared<QSignalSpy>(m, &QAbstractItemModel::dataChanged));
            inserted.append(std::make_shared<QSignalSpy>(m, &QAbstractItemModel::rowsInserted));
            removed.append(std::make_shared<QSignalSpy>(m, &QAbstractItemModel::rowsRemoved));
            moved.append(std::make_shared<QSignalSpy>(m, &QAbstractItemModel::rowsMoved));
            reset.append(std::make_shared<QSignalSpy>(m, &QAbstractItemModel::modelReset));
        }
        // Replaces the record at index 7 of tab 1, id 108, with the same id and a new preview.
        pages[1].replace(7, conv(108, QStringLiteral("Nova mensagem do cliente")));
        for (int t = 0; t < 3; ++t)
            models.at(t)->setConversations(pages.at(t));

        for (int t = 0; t < 3; ++t) {
            // Only tab 1 emits, with a single dataChanged and no structural signal. The identical
            // pages emit nothing at all.
            QCOMPARE(changed.at(t)->size(), t == 1 ? 1 : 0);
            QCOMPARE(inserted.at(t)->size(), 0);
            QCOMPARE(removed.at(t)->size(), 0);
            QCOMPARE(moved.at(t)->size(), 0);
            QCOMPARE(reset.at(t)->size(), 0);
        }
        const QModelIndex row = changed.at(1)->first().at(0).toModelIndex();
        QCOMPARE(row.row(), 7);
        QCOMPARE(models.at(1)->data(row, ConversationListModel::PreviewRole).toString(),
                 QStringLiteral("Nova mensagem do cliente"));
    }

    void mergeKeepsRowsAndOrder_data() {
        // The signal columns count emissions, not rows: a contiguous run of rows arrives in a
        // single signal.
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::newRow("first load") << QList<qint64>{} << QList<qint64>{1, 2, 3} << 1 << 0 << 0;
        QTest::newRow("new on top") << QList<qint64>{1, 2, 3} << QList<qint64>{9, 1, 2, 3} << 1 << 0 << 0;
        QTest::newRow("one left") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 3, 4} << 0 << 1 << 0;
        // Rows 2, 3 and 4 go in one removal.
        QTest::newRow("run left") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 5} << 0 << 1 << 0;
        QTest::newRow("last to top") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4, 1, 2, 3} << 0 << 0 << 1;
        // 2 is removed, 3 moves to the top, and 5 is inserted.
        QTest::newRow("mixed") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{3, 5, 1, 4} << 1 << 1 << 1;
        QTest::newRow("emptied") << QList<qint64>{1, 2, 3} << QList<qint64>{} << 0 << 1 << 0;
        // The repeated id shows once, at its first position.
        QTest::newRow("repeated id") << QList<qint64>{} << QList<qint64>{1, 2, 1} << 1 << 0 << 0;
        // 1 and 2 before 5 and then 6 and 7 after it make two separate insertions.
        QTest::newRow("runs around a kept one")
            << QList<qint64>{5} << QList<qint64>{1, 2, 5, 6, 7} << 2 << 0 << 0;
    }
    void mergeKeepsRowsAndOrder() {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        ConversationListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setConversations(convs(before));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setConversations(convs(after));
        // The expected rows are the new ids with later repeats removed, the first occurrence
        // winning.
        QList<qint64> expected;
        for (qint64 id : after)
            if (!expected.contains(id))
                expected.append(id);
        QCOMPARE(ids(&model), expected);
        QCOMPARE(inserted.size(), inserts);
        QCOMPARE(removed.size(), removes);
        QCOMPARE(moved.size(), moves);
        // Kept ids carry identical records, so no row's data changes.
        QCOMPARE(changed.size(), 0);
    }

    void rolesReadTheirDefaults() {
        ConversationListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QJsonObject full = conv(5, QStringLiteral("Tudo certo"));
        QJsonObject meta{{QStringLiteral("sender"),
                          QJsonObject{{QStringLiteral("name"), QStringLiteral("Élio")},
                                      {QStringLiteral("id"), 33},
                                      {QStringLiteral("thumbnail"), QStringLiteral("https://x/a.png")},
                                      {QStringLiteral("availability_status"), QStringLiteral("online")}}},
                         {QStringLiteral("assignee"), QJsonObject{{QStringLiteral("id"), 1}}}};
        full.insert(QStringLiteral("meta"), meta);
        full.insert(QStringLiteral("inbox_id"), 2);
        full.insert(QStringLiteral("unread_count"), 4);
        full.insert(QStringLiteral("timestamp"), 1700000000);
        full.insert(QStringLiteral("status"), QStringLiteral("pending"));
        full.insert(QStringLiteral("labels"), QJsonArray{QStringLiteral("a"), QStringLiteral("b"),
                                                         QStringLiteral("c"), QStringLiteral("d")});
        // meta is a string instead of an object, so every role of this row falls back to its
        // default.
        const QJsonObject bare{{QStringLiteral("id"), 6}, {QStringLiteral("meta"), QStringLiteral("odd")}};
        model.setConversations(QJsonArray{full, bare});
        QHash<qint64, QString> channels;
        channels.insert(2, QStringLiteral("Channel::Telegram"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Applying the channels emits a single dataChanged for the whole change.
        model.setChannels(channels);
        QCOMPARE(changed.size(), 1);

        using R = ConversationListModel;
        const QModelIndex a = model.index(0), b = model.index(1);
        QCOMPARE(model.data(a, R::ContactNameRole).toString(), QStringLiteral("Élio"));
        QCOMPARE(model.data(a, R::ContactIdRole).toLongLong(), 33);
        QCOMPARE(model.data(a, R::AvatarUrlRole).toString(), QStringLiteral("https://x/a.png"));
        QCOMPARE(model.data(a, R::OnlineRole).toBool(), true);
        QCOMPARE(model.data(a, R::ChannelTypeRole).toString(), QStringLiteral("Channel::Telegram"));
        QCOMPARE(model.data(a, R::PreviewRole).toString(), QStringLiteral("Tudo certo"));
        QCOMPARE(model.data(a, R::UnreadCountRole).toInt(), 4);
        QCOMPARE(model.data(a, R::TimestampRole).toLongLong(), 1700000000);
        QCOMPARE(model.data(a, R::AssigneeIdRole).toLongLong(), 1);
        QCOMPARE(model.data(a, R::StatusRole).toString(), QStringLiteral("pending"));
        // Of the four labels, only the first three are kept.
        QCOMPARE(model.data(a, R::LabelsRole).toStringList(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        // The defaults are "Sem nome" for the name, "open" for the status, and zero or empty for
        // everything else.
        QCOMPARE(model.data(b, R::ContactNameRole).toString(), QStringLiteral("Sem nome"));
        QCOMPARE(model.data(b, R::ContactIdRole).toLongLong(), 0);
        QCOMPARE(model.data(b, R::AvatarUrlRole).toString(), QString());
        QCOMPARE(model.data(b, R::OnlineRole).toBool(), false);
        QCOMPARE(model.data(b, R::ChannelTypeRole).toString(), QString());
        QCOMPARE(model.data(b, R::PreviewRole).toString(), QString());
        QCOMPARE(model.data(b, R::UnreadCountRole).toInt(), 0);
        QCOMPARE(model.data(b, R::TimestampRole).toLongLong(), 0);
        QCOMPARE(model.data(b, R::AssigneeIdRole).toLongLong(), 0);
        QCOMPARE(model.data(b, R::StatusRole).toString(), QStringLiteral("open"));
        QVERIFY(model.data(b, R::LabelsRole).toStringList().isEmpty());
        QVERIFY(!conversation::hasTeam(bare));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
