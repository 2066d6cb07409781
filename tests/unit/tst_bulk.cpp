// The workspace's selection and its bulk actions against the seeded simulator: the selection
// as a set, a run's toasts and what stays selected when some requests fail, the cap on
// requests in flight, and the requests each action sends.
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "models/JsonRead.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/AppServices.h"

#include <QtTest>

using TestSupport::await;

namespace {
// Collection path of account 1. GET requests recorded against it count as tab reloads in tabLoads,
// so it must match the path the tabs load from.
const QString kConversations = QStringLiteral("/api/v1/accounts/1/conversations");

// Builds one conversation's action path; actionPath(42, "toggle_status") gives
// ".../conversations/42/toggle_status". The same text scripts a fault for one conversation and
// looks up the requests sent for it.
QString actionPath(qint64 id, const char *action) {
    return QStringLiteral("/api/v1/accounts/1/conversations/%1/%2").arg(id).arg(QLatin1String(action));
}

// One toast as the selection asked for it, kept in arrival order so a test can check the progress
// toast first and the result toast last.
struct Toast {
    QString text;
    ToastKind::Kind kind;
};
} // namespace

// init builds a fresh set of stores, a seeded simulator and a bound screen for every test
// function, and cleanup tears them down again, so no selection, script or recorded request carries
// over from one test to the next.
class TestBulk : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    std::unique_ptr<ConversationsScreen> m_screen;
    QList<Toast> m_toasts;

    // The selection belongs to the screen, so this pointer is only usable between init and cleanup
    // and changes with each test.
    WorkspaceSelection *selection() const { return m_screen->selection(); }
    // Settled means none of the three tabs is still loading. init waits for it so that no initial
    // load is still running when a test starts counting tab reloads.
    bool settled() const {
        for (const QString &tab : {QStringLiteral("me"), QStringLiteral("unassigned"), QStringLiteral("all")})
            if (m_screen->tabs()->isLoading(tab))
                return false;
        return true;
    }
    // Open conversations of the administrator account, in the seed's order.
    QList<qint64> openConversations(int count) {
        // Walks the simulator's conversations in seed order and keeps open ones of the
        // administrator account until count are taken. It can return fewer than asked, which is
        // why callers check the size before using positions in the list.
        QList<qint64> out;
        for (const SimConversation &c : m_sim->state().conversations)
            if (c.accountId == SeedData::kAdminAccountId && c.status == QLatin1String("open") &&
                out.size() < count)
                out.append(c.displayId);
        return out;
    }
    // Points into the simulator's own state, so a test reads what the server holds after a run
    // rather than what the screen shows.
    SimConversation *simConversation(qint64 id) {
        return m_sim->state().conversation(SeedData::kAdminAccountId, id);
    }
    // Ids go in as doubles because the selection's entry points take doubles. enter does not
    // toggle, so a repeated id stays selected once.
    void select(const QList<qint64> &ids) {
        for (qint64 id : ids)
            selection()->enter(double(id));
    }
    // Counts every GET of the conversation list recorded so far. Tests take the difference across
    // a run to see how many reloads the run caused.
    qsizetype tabLoads() const { return m_sim->requestsTo(QStringLiteral("GET"), kConversations).size(); }

private Q_SLOTS:
    // The simulator must have started before the screen is built against its URL. A failed start
    // ends the test here.
    void init() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_sim = TestSupport::startSeededSim();
        QVERIFY(m_sim);
        m_screen = std::make_unique<ConversationsScreen>();
        // Live events of the changes themselves must not add reloads of their own here.
        m_screen->setReloadDelay(std::chrono::hours(1), std::chrono::hours(1));
        // The server entry points at the simulator with the seeded agent token and a single
        // administrator account, the one start binds the screen to.
        ServerConfig s;
        s.id = QStringLiteral("1700000000000");
        s.url = m_sim->baseUrl().toString();
        s.token = SeedData::agentToken();
        s.accounts = {VozuAccount{SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"),
                                  QStringLiteral("administrator")}};
        // The toast list is emptied and hooked up before start, so every toast of this test's run
        // is caught and none from an earlier test remains.
        m_toasts.clear();
        connect(selection(), &WorkspaceSelection::toastRequested, this,
                [this](const QString &text, ToastKind::Kind kind) {
                    m_toasts.append({text, kind});
                });
        m_screen->start(s, s.accounts.first());
        // The tests only start once a session exists and all three tabs have finished their first
        // load, waiting up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->session() && settled(), 10000);
    }
    // The screen goes first because it still holds requests to the simulator, then the simulator,
    // then the stores.
    void cleanup() {
        m_screen.reset();
        m_sim.reset();
        m_stores.reset();
    }

    // enter only adds, toggle flips, and the selection ends when the last id is toggled off. The
    // spy counts one change per call that alters the set: enter(7), toggle(9), toggle(7),
    // toggle(9), enter(3) and clear make six, so the second enter(7) emits nothing.
    void selectionIsOneSetAcrossTheTabs() {
        QSignalSpy changed(selection(), &WorkspaceSelection::selectionChanged);
        selection()->enter(7);
        selection()->enter(7); // a long press on the same tile, or the same row on another tab
        selection()->toggle(9);
        QVERIFY(selection()->selecting());
        QCOMPARE(selection()->selected(), (QList<qint64>{7, 9}));
        // The title follows the count, here two.
        QCOMPARE(selection()->title(), QStringLiteral("2 selecionada(s)"));
        selection()->toggle(7);
        QVERIFY(selection()->selecting());
        selection()->toggle(9); // the last one off ends selection mode
        QVERIFY(!selection()->selecting());
        QCOMPARE(selection()->count(), 0);
        selection()->enter(3);
        selection()->clear();
        QVERIFY(!selection()->selecting());
        QCOMPARE(changed.size(), 6);
    }

    // "Selecionar todos" hands over the rows shown: they become the selection, once each and in
    // their order; a tab that shows nothing (or no valid id) leaves the selection as it was.
    void selectAllTakesTheShownRows() {
        // The 3 entered first does not survive. The shown rows replace it, the second 7 and the
        // invalid 0 are dropped, and 7, 9, 11 stay in their order.
        selection()->enter(3);
        selection()->selectAll({7.0, 9.0, 7.0, 0.0, 11.0});
        QVERIFY(selection()->selecting());
        QCOMPARE(selection()->selected(), (QList<qint64>{7, 9, 11}));
        QCOMPARE(selection()->title(), QStringLiteral("3 selecionada(s)"));
        // Neither an empty list nor a list of only invalid ids changes the selection left by the
        // previous call.
        selection()->selectAll({});
        selection()->selectAll({0.0});
        QCOMPARE(selection()->selected(), (QList<qint64>{7, 9, 11}));
        selection()->clear();
    }

    // A selection made before a new start of the same server and account, or before dispose, is
    // gone afterwards.
    void aNewBindEmptiesTheSelection() {
        selection()->enter(3);
        m_screen->start(m_screen->server(), m_screen->account());
        QVERIFY(!selection()->selecting());
        selection()->enter(3);
        m_screen->dispose();
        QVERIFY(!selection()->selecting());
    }

    // failing holds positions among the ten selected ids. Each of them gets the row's fault on its
    // toggle_status request, and result is the final toast expected for that mix.
    void resolveKeepsTheFailedOnesSelected_data() {
        QTest::addColumn<QList<int>>("failing"); // positions among the ten selected
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<QString>("result");
        QTest::newRow("all done") << QList<int>{} << SimFault() << QStringLiteral("✓ 10 fechada(s)");
        // Before, any answer counted as done: a 500 reported "✓ 10 fechada(s)".
        QTest::newRow("two refused") << QList<int>{2, 7} << SimFault::status(500, "{}")
                                     << QStringLiteral("2 de 10 falharam: Falha ao fechar conversa.");
        QTest::newRow("one not found") << QList<int>{0} << SimFault::status(404, "{}")
                                       << QStringLiteral("1 de 10 falharam: Falha ao fechar conversa.");
        // A dropped connection yields the connection error text instead of the close failure, so
        // the result names the cause of the failure.
        QTest::newRow("connections dropped")
            << QList<int>{4, 5, 9} << SimFault::drop()
            << QStringLiteral("3 de 10 falharam: Falha de conexão com o servidor.");
    }
    void resolveKeepsTheFailedOnesSelected() {
        QFETCH(QList<int>, failing);
        QFETCH(SimFault, fault);
        QFETCH(QString, result);
        // The seed must offer ten open conversations, or the positions in failing would not exist.
        const QList<qint64> ids = openConversations(10);
        QCOMPARE(ids.size(), 10);
        QList<qint64> failed;
        for (int i : failing) {
            failed.append(ids.at(i));
            // The path is escaped because script takes a pattern. This way only that one
            // conversation's request meets the fault.
            m_sim->script(QStringLiteral("POST"),
                          QRegularExpression::escape(actionPath(ids.at(i), "toggle_status")), fault);
        }
        select(ids);
        // Counted after selecting and before the run, so only reloads caused by the run itself
        // show in the difference.
        const qsizetype loadsBefore = tabLoads();

        // await keeps the event loop running until the task ends, so every request and its answer
        // has been handled before the checks.
        await(selection()->resolveTask());

        QCOMPARE(m_toasts.size(), 2);
        QCOMPARE(m_toasts.at(0).text, QStringLiteral("Fechando 10 conversa(s)…"));
        QCOMPARE(m_toasts.at(0).kind, ToastKind::Progress);
        QCOMPARE(m_toasts.at(1).text, result);
        // Success only when nothing failed. A single failure turns the result toast into a
        // failure.
        QCOMPARE(m_toasts.at(1).kind, failed.isEmpty() ? ToastKind::Success : ToastKind::Failure);
        // The failed ids are all that stays selected, in the order of ids, since the positions in
        // failing are listed in ascending order.
        QCOMPARE(selection()->selected(), failed);
        QCOMPARE(selection()->selecting(), !failed.isEmpty());
        // Whatever the number of failures, the run reloads each tab exactly once at the end.
        QCOMPARE(tabLoads() - loadsBefore, 3); // the three tabs, once
        for (qint64 id : ids)
            QCOMPARE(simConversation(id)->status,
                     failed.contains(id) ? QStringLiteral("open") : QStringLiteral("resolved"));
        // Each conversation once (the network may repeat a request whose connection dropped).
        QSet<QString> sent;
        // Distinct paths are counted rather than requests, so a repeated request on a dropped
        // connection does not break the count of ten.
        for (const SimRequest &r :
             m_sim->requestsTo(QStringLiteral("POST"), QStringLiteral(".*/toggle_status")))
            sent.insert(r.path);
        QCOMPARE(sent.size(), 10);
    }

    // The selection empties and the progress toast appears as soon as resolveTask is called,
    // before any request has been answered. The result toast only comes once the task ends.
    void aRunEmptiesTheSelectionAtOnce() {
        select(openConversations(3));
        auto run = selection()->resolveTask();
        QVERIFY(!selection()->selecting());
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().text, QStringLiteral("Fechando 3 conversa(s)…"));
        await(std::move(run));
        QCOMPARE(m_toasts.last().text, QStringLiteral("✓ 3 fechada(s)"));
    }

    // The 100 ms delay keeps each request open long enough for others to overlap it. The two
    // handlers count toggle_status requests received minus those answered, and peak keeps the
    // highest count.
    void neverMoreThanTheCapInFlight() {
        // The network itself runs at most six requests per host: only a cap below that shows.
        constexpr int cap = 3;
        static_assert(cap < WorkspaceSelection::kParallel);
        selection()->setParallel(cap);
        const QList<qint64> ids = openConversations(20);
        QCOMPARE(ids.size(), 20);
        m_sim->script(QStringLiteral("POST"), QStringLiteral(".*/toggle_status"), SimFault::delay(100));
        int inFlight = 0;
        int peak = 0;
        const auto isAction = [](const SimRequest &r) {
            return r.path.endsWith(QLatin1String("/toggle_status"));
        };
        connect(m_sim.get(), &ChatwootSim::requestReceived, this, [&](const SimRequest &r) {
            if (isAction(r))
                peak = std::max(peak, ++inFlight);
        });
        connect(m_sim.get(), &ChatwootSim::requestAnswered, this, [&](const SimRequest &r) {
            if (isAction(r))
                --inFlight;
        });
        select(ids);
        await(selection()->resolveTask());
        // The handlers capture inFlight and peak by reference, and these live on this function's
        // stack. Without disconnecting here, a later signal would write to them after the function
        // returns.
        m_sim->disconnect(this);
        // Zero means every request that was received was also answered before the task ended.
        QCOMPARE(inFlight, 0);
        QVERIFY2(peak <= cap, qPrintable(QString::number(peak)));
        // A peak of one would mean the twenty requests ran one after another, and the cap would go
        // untested.
        QVERIFY2(peak > 1, "the requests must run side by side");
        QCOMPARE(m_toasts.last().text, QStringLiteral("✓ 20 fechada(s)"));
    }

    // preset is an index into the sheet's options, and label is the text expected at that index.
    void snoozeSendsThePresetTime_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("label");
        QTest::newRow("in an hour") << 0 << QStringLiteral("Em 1 hora");
        QTest::newRow("next week") << 3 << QStringLiteral("Próxima semana");
    }
    void snoozeSendsThePresetTime() {
        QFETCH(int, preset);
        QFETCH(QString, label);
        const QList<qint64> ids = openConversations(2);
        select(ids);
        selection()->openSnooze();
        // The time is taken from the option the sheet offers, so the test checks what is sent
        // against what is shown without computing the time itself.
        const QVariantMap option = selection()->snoozeOptions().at(preset).toMap();
        QCOMPARE(option.value(QStringLiteral("label")).toString(), label);
        const qint64 until = option.value(QStringLiteral("until")).toDateTime().toSecsSinceEpoch();
        // snoozePreset returns no task, so the test waits for the result toast, the second one,
        // with a timeout instead.
        selection()->snoozePreset(preset);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 10000);
        QCOMPARE(m_toasts.last().text, QStringLiteral("✓ 2 adiada(s)"));
        for (qint64 id : ids) {
            const auto sent = m_sim->requestsTo(QStringLiteral("POST"), actionPath(id, "toggle_status"));
            QCOMPARE(sent.size(), 1);
            const QJsonObject body = sent.first().json().toObject();
            QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("snoozed"));
            // The body carries snoozed_until as seconds since the epoch, the same value the
            // simulator stores for the conversation.
            QCOMPARE(body.value(QStringLiteral("snoozed_until")).toInteger(), until);
            QCOMPARE(simConversation(id)->snoozedUntil, until);
        }
    }

    // From a fixed now the presets are one hour later, three hours later, nine the next morning
    // and nine a week later. At 22:30 the first two cross midnight: 23:30 the same day and 01:30
    // the next.
    void snoozePresets_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<QDateTime>>("expected");
        const QDate day(2024, 3, 12);
        QTest::newRow("22:30") << QDateTime(day, QTime(22, 30))
                               << QList<QDateTime>{QDateTime(day, QTime(23, 30)),
                                                   QDateTime(day.addDays(1), QTime(1, 30)),
                                                   QDateTime(day.addDays(1), QTime(9, 0)),
                                                   QDateTime(day.addDays(7), QTime(9, 0))};
        QTest::newRow("08:00") << QDateTime(day, QTime(8, 0))
                               << QList<QDateTime>{QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(11, 0)),
                                                   QDateTime(day.addDays(1), QTime(9, 0)),
                                                   QDateTime(day.addDays(7), QTime(9, 0))};
    }
    void snoozePresets() {
        QFETCH(QDateTime, now);
        QFETCH(QList<QDateTime>, expected);
        // A static function of now alone, so the times are checked without a screen. Only the
        // times are compared, not the labels.
        const auto presets = WorkspaceSelection::snoozePresets(now);
        QCOMPARE(presets.size(), expected.size());
        for (qsizetype i = 0; i < presets.size(); ++i)
            QCOMPARE(presets.at(i).second, expected.at(i));
    }

    // field is the one key the assignments body may carry. result tells the team transfer apart by
    // its suffix.
    void transferSendsTheRightRequests_data() {
        QTest::addColumn<bool>("toTeam");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("result");
        QTest::newRow("agent") << false << QStringLiteral("assignee_id")
                               << QStringLiteral("✓ 3 transferida(s)");
        QTest::newRow("team") << true << QStringLiteral("team_id")
                              << QStringLiteral("✓ 3 transferida(s) p/ fila");
    }
    void transferSendsTheRightRequests() {
        QFETCH(bool, toTeam);
        QFETCH(QString, field);
        QFETCH(QString, result);
        const QList<qint64> ids = openConversations(3);
        select(ids);
        // openTransfer loads teams and agents over the network, so the lists are read only after
        // transferReady.
        QSignalSpy ready(selection(), &WorkspaceSelection::transferReady);
        selection()->openTransfer();
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 10000);
        const QVariantList targets = toTeam ? selection()->transferTeams() : selection()->transferAgents();
        QVERIFY(targets.size() >= 2);
        // The second one: the first agent is the token's owner, who may hold some of them already.
        const qint64 target = qint64(targets.at(1).toMap().value(QStringLiteral("id")).toDouble());
        QVERIFY(selection()->selecting()); // opening the sheet changes nothing yet

        // Ids cross into the selection as doubles, just as they would from a sheet row.
        if (toTeam)
            selection()->transferToTeam(double(target));
        else
            selection()->transferToAgent(double(target));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 10000);
        QCOMPARE(m_toasts.first().text, QStringLiteral("Transferindo 3 conversa(s)…"));
        QCOMPARE(m_toasts.last().text, result);
        for (qint64 id : ids) {
            // One assignments POST per conversation, no more.
            const auto sent = m_sim->requestsTo(QStringLiteral("POST"), actionPath(id, "assignments"));
            QCOMPARE(sent.size(), 1);
            const QJsonObject body = sent.first().json().toObject();
            // The body has only the chosen field, so a team transfer does not send assignee_id as
            // well.
            QCOMPARE(body.keys(), QStringList{field});
            QCOMPARE(body.value(field).toInteger(), target);
            // The simulator applied the change, so the request reached the server and was
            // accepted.
            QCOMPARE(toTeam ? simConversation(id)->teamId : simConversation(id)->assigneeId, target);
        }
    }

    // Covers the sheet with both lists and with an empty team list.
    void transferSheetRows_data() {
        QTest::addColumn<bool>("withoutTeams");
        QTest::newRow("teams and agents") << false;
        QTest::newRow("no teams") << true;
    }
    void transferSheetRows() {
        QFETCH(bool, withoutTeams);
        // An empty JSON array in place of the seeded teams.
        if (withoutTeams)
            m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams"),
                          SimFault::answer(SimResponse::json(QJsonArray())));
        // No selection is needed to fill the sheet. Awaiting the task leaves both lists loaded.
        await(selection()->openTransferTask());
        QStringList headings;
        int rows = 0;
        // Heading rows are told apart by kind "heading". Every other row is a target.
        for (const QVariant &v : selection()->transferRows()) {
            const QVariantMap row = v.toMap();
            if (row.value(QStringLiteral("kind")) == QLatin1String("heading"))
                headings.append(row.value(QStringLiteral("text")).toString());
            else
                ++rows;
        }
        // With no teams the FILAS heading is left out, while AGENTES always appears.
        QCOMPARE(headings, withoutTeams ? QStringList{QStringLiteral("AGENTES")}
                                        : (QStringList{QStringLiteral("FILAS"), QStringLiteral("AGENTES")}));
        // Every team and agent gets exactly one row.
        QCOMPARE(rows, selection()->transferTeams().size() + selection()->transferAgents().size());
        QCOMPARE(selection()->transferTeams().isEmpty(), withoutTeams);
    }

    // Rows without a usable id are not offered; a transfer to such an id (0 once read) sends no
    // "team_id": 0 or "assignee_id": 0, keeps the selection and claims nothing.
    void transferTargetsWithoutAUsableId_data() {
        // Rows with a missing key, null, text and zero cover each way an id can fail to be a
        // usable number.
        QTest::addColumn<QJsonValue>("id"); // undefined: no "id" at all
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("text") << QJsonValue(QStringLiteral("abc"));
        QTest::newRow("zero") << QJsonValue(0);
    }
    void transferTargetsWithoutAUsableId() {
        QFETCH(QJsonValue, id);
        // Builds a two-item list: a broken entry whose id is left out when the row's value is
        // undefined and set to it otherwise, then a good entry named "Boa" with the given id.
        const auto list = [&id](const QString &name, qint64 goodId) {
            QJsonObject broken{{QStringLiteral("name"), name}};
            if (!id.isUndefined())
                broken.insert(QStringLiteral("id"), id);
            return QJsonArray{broken, QJsonObject{{QStringLiteral("id"), goodId},
                                                  {QStringLiteral("name"), QStringLiteral("Boa")}}};
        };
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/teams"),
                      SimFault::answer(SimResponse::json(list(QStringLiteral("Fila quebrada"), 5))));
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/agents"),
                      SimFault::answer(SimResponse::json(list(QStringLiteral("Agente quebrado"), 2))));
        select(openConversations(2));
        await(selection()->openTransferTask());
        QStringList texts;
        for (const QVariant &v : selection()->transferRows())
            texts.append(v.toMap().value(QStringLiteral("text")).toString());
        // Only the good entries appear, each under its heading.
        QCOMPARE(texts, (QStringList{QStringLiteral("FILAS"), QStringLiteral("Boa"),
                                     QStringLiteral("AGENTES"), QStringLiteral("Boa")}));
        QCOMPARE(selection()->transferTeams().size(), 1);
        QCOMPARE(selection()->transferAgents().size(), 1);

        // Clears the requests recorded so far, so the empty check below covers only the two
        // transfer calls.
        m_sim->clearRequests();
        // The transfer is called with the very number the app reads from the bad value, as a tap
        // on such a row would send it.
        const double none = double(json::intOr(id));
        selection()->transferToTeam(none);
        selection()->transferToAgent(none);
        // No run started: nothing is running, both conversations stay selected, no toast appears
        // and no POST of any kind was sent.
        QCOMPARE(selection()->running(), 0);
        QCOMPARE(selection()->count(), 2);
        QVERIFY(m_toasts.isEmpty());
        QVERIFY(m_sim->requestsTo(QStringLiteral("POST"), QStringLiteral(".*")).isEmpty());
    }

    // The failing list is answered with status 500, once for teams and once for agents.
    void transferSheetNeedsBothLists_data() {
        QTest::addColumn<QString>("failingPath");
        QTest::newRow("teams") << QStringLiteral("/api/v1/accounts/1/teams");
        QTest::newRow("agents") << QStringLiteral("/api/v1/accounts/1/agents");
    }
    void transferSheetNeedsBothLists() {
        QFETCH(QString, failingPath);
        m_sim->script(QStringLiteral("GET"), failingPath, SimFault::status(500, "{}"));
        select(openConversations(2));
        // Cleared after selecting, so the count below covers only the sheet's own loads.
        m_sim->clearRequests();
        QSignalSpy ready(selection(), &WorkspaceSelection::transferReady);
        // A failed list means transferReady never fires, the selection is kept and no toast is
        // raised.
        await(selection()->openTransferTask());
        QCOMPARE(ready.size(), 0);
        QCOMPARE(selection()->count(), 2);
        QVERIFY(m_toasts.isEmpty());
        // Both lists are still requested once each, even though one of them fails.
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral(".*/(teams|agents)")).size(), 2);
    }

    // Each action with four conversations, given as the enum's int value because the data table
    // holds ints.
    void texts_data() {
        using A = WorkspaceSelection::Action;
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("done");
        QTest::newRow("resolve") << int(A::Resolve) << "Fechando 4 conversa(s)…"
                                 << "✓ 4 fechada(s)";
        QTest::newRow("snooze") << int(A::Snooze) << "Adiando 4 conversa(s)…"
                                << "✓ 4 adiada(s)";
        QTest::newRow("agent") << int(A::TransferToAgent) << "Transferindo 4 conversa(s)…"
                               << "✓ 4 transferida(s)";
        QTest::newRow("team") << int(A::TransferToTeam) << "Transferindo 4 conversa(s)…"
                              << "✓ 4 transferida(s) p/ fila";
    }
    // The text functions are static, so the wording is tested apart from any run.
    void texts() {
        QFETCH(int, action);
        QFETCH(QString, progress);
        QFETCH(QString, done);
        const auto a = WorkspaceSelection::Action(action);
        QCOMPARE(WorkspaceSelection::progressText(a, 4), progress);
        QCOMPARE(WorkspaceSelection::resultText(a, 4, 0, QString()), done);
        // With an empty error the failure text ends after the counts, with no colon. The resolve
        // runs above add the error text after ": ".
        QCOMPARE(WorkspaceSelection::resultText(a, 4, 1, QString()), QStringLiteral("1 de 4 falharam"));
    }
};

// A test runner without a GUI. Screen and selection are driven through their methods and signals
// alone.
QTEST_GUILESS_MAIN(TestBulk)
#include "tst_bulk.moc"
