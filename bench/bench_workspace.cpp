// The workspace's costs against the simulator:
//   (a) from start to all three tabs filled, beside one profile and one page round trip (the
//       goal: profile + one page, the three tab loads running side by side);
//   (b) CPU time of an idle workspace with the live channel connected (goal: at most 0.1 s per
//       60 s); the simulator runs as its own process when chatwoot-sim sits beside this program,
//       so only the client is measured;
//   (c) a reload of 3 x 25 conversations where one changed: the model signals it causes.
//   bench_workspace [idle-seconds]   (or QAV_BENCH_IDLE_SECONDS; default 60)
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/ChatwootApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <sys/resource.h>

using TestSupport::await;

namespace {
QTextStream out(stdout);

// Runs the event loop until `done`, checking after every batch of events; sleeps in between.
bool spinUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QTimer heartbeat; // wakes the loop to notice the deadline
    heartbeat.start(50);
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the event loop run for `ms` without spinning, so the idle measurement counts only
// the workspace's own work.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

ServerConfig serverAt(const QString &baseUrl) {
    ServerConfig s;
    s.id = QStringLiteral("1700000000000");
    s.url = baseUrl;
    s.token = SeedData::agentToken();
    s.accounts = {VozuAccount{SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"),
                              QStringLiteral("administrator")}};
    return s;
}

bool filled(const ConversationsScreen &screen) {
    for (const QString &tab : {WorkspaceTabs::kMe, WorkspaceTabs::kUnassigned, WorkspaceTabs::kAll})
        if (screen.tabs()->isLoading(tab))
            return false;
    return true;
}

void startToFilled(const QString &baseUrl) {
    const ServerConfig s = serverAt(baseUrl);
    constexpr int kRuns = 15;
    QList<double> profile, page, pages, start;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        await(ChatwootApi::validate(s.baseUrl(), s.token));
        profile.append(double(t.nsecsElapsed()) / 1e6);

        ChatwootApi api(s.baseUrl(), s.token, SeedData::kAdminAccountId);
        t.restart();
        await(api.conversations(QStringLiteral("all"), QStringLiteral("open")));
        page.append(double(t.nsecsElapsed()) / 1e6);

        // The three tabs' pages side by side, as the workspace asks for them.
        t.restart();
        auto me = api.conversations(QStringLiteral("me"), QStringLiteral("open"));
        auto unassigned = api.conversations(QStringLiteral("unassigned"), QStringLiteral("open"));
        auto all = api.conversations(QStringLiteral("all"), QStringLiteral("open"));
        await(std::move(me));
        await(std::move(unassigned));
        await(std::move(all));
        pages.append(double(t.nsecsElapsed()) / 1e6);

        ConversationsScreen screen;
        t.restart();
        screen.start(s, s.accounts.first());
        if (!spinUntil([&] { return filled(screen); }, 20000)) {
            out << "(a) the tabs never filled\n";
            return;
        }
        start.append(double(t.nsecsElapsed()) / 1e6);
    }
    const double p = TestSupport::median(profile), g = TestSupport::median(page);
    out << "(a) start to three tabs filled, median of " << kRuns << " runs\n";
    out << QStringLiteral("    profile round trip      %1 ms\n").arg(p, 0, 'f', 2);
    out << QStringLiteral("    one page round trip     %1 ms\n").arg(g, 0, 'f', 2);
    out << QStringLiteral("    three pages side by side %1 ms\n").arg(TestSupport::median(pages), 0, 'f', 2);
    out << QStringLiteral("    goal (profile + page)   %1 ms\n").arg(p + g, 0, 'f', 2);
    out << QStringLiteral("    start to filled         %1 ms\n").arg(TestSupport::median(start), 0, 'f', 2);
    out.flush();
}

void idleCpu(const QString &baseUrl, int seconds, const QString &where) {
    const ServerConfig s = serverAt(baseUrl);
    ConversationsScreen screen;
    screen.start(s, s.accounts.first());
    if (!spinUntil([&] { return filled(screen) && screen.live(); }, 20000)) {
        out << "(b) the workspace never went live\n";
        return;
    }
    // Side data and the first confirmation settle before the measurement.
    idleFor(1000);
    const double before = cpuSeconds();
    QElapsedTimer t;
    t.start();
    idleFor(seconds * 1000);
    const double used = cpuSeconds() - before;
    const double elapsed = double(t.elapsed()) / 1000;
    out << "(b) idle workspace, live channel connected (" << where << ")\n";
    out << QStringLiteral("    CPU %1 s over %2 s (%3 s per 60 s; goal <= 0.1 s per 60 s), still live: %4\n")
               .arg(used, 0, 'f', 3)
               .arg(elapsed, 0, 'f', 1)
               .arg(used * 60 / elapsed, 0, 'f', 3)
               .arg(screen.live() ? QStringLiteral("yes") : QStringLiteral("no"));
    out.flush();
}

QJsonObject conv(qint64 id, const QString &preview) {
    const QJsonObject sender{{QStringLiteral("id"), id},
                             {QStringLiteral("name"), QStringLiteral("Contato %1").arg(id)}};
    const QJsonObject assignee{{QStringLiteral("id"), SeedData::kAgentId}};
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("status"), QStringLiteral("open")},
        {QStringLiteral("inbox_id"), 1},
        {QStringLiteral("meta"),
         QJsonObject{{QStringLiteral("sender"), sender}, {QStringLiteral("assignee"), assignee}}},
        {QStringLiteral("last_non_activity_message"), QJsonObject{{QStringLiteral("content"), preview}}}};
}

void reloadOneChange(ChatwootSim &sim) {
    // 25 conversations per tab; the "unassigned" tab's 8th changes between the two loads.
    QHash<QString, QJsonArray> pages;
    const QStringList tabs{WorkspaceTabs::kMe, WorkspaceTabs::kUnassigned, WorkspaceTabs::kAll};
    for (int t = 0; t < 3; ++t) {
        QJsonArray list;
        for (int i = 0; i < 25; ++i)
            list.append(conv(1000 * (t + 1) + i, QStringLiteral("Oi")));
        pages.insert(tabs.at(t), list);
    }
    sim.route(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/1/conversations"),
              [&pages](const SimRequest &r, const QRegularExpressionMatch &) {
                  const QJsonArray payload = pages.value(r.queryValue(QStringLiteral("assignee_type")));
                  const QJsonObject meta{{QStringLiteral("mine_count"), 25},
                                         {QStringLiteral("unassigned_count"), 25},
                                         {QStringLiteral("all_count"), 25}};
                  return SimResponse::json(QJsonObject{
                      {QStringLiteral("data"),
                       QJsonObject{{QStringLiteral("meta"), meta}, {QStringLiteral("payload"), payload}}}});
              });
    const ServerConfig s = serverAt(sim.baseUrl().toString());
    ConversationsScreen screen;
    screen.tabs()->setTeamFilter(WorkspaceTabs::kAllTeams);
    screen.start(s, s.accounts.first());
    // The inboxes' channel types decorate every row when they arrive: wait for them too, or
    // their arrival is counted as the reload's work.
    if (!spinUntil(
            [&] {
                return filled(screen) && screen.tabs()->all()->count() == 25 &&
                       !screen.tabs()->channels().isEmpty();
            },
            20000)) {
        out << "(c) the tabs never filled\n";
        return;
    }
    struct Spies {
        std::shared_ptr<QSignalSpy> changed, inserted, removed, reset;
    };
    QList<Spies> spies;
    for (const QString &tab : tabs) {
        ConversationListModel *m = screen.tabs()->model(tab);
        spies.append({std::make_shared<QSignalSpy>(m, &QAbstractItemModel::dataChanged),
                      std::make_shared<QSignalSpy>(m, &QAbstractItemModel::rowsInserted),
                      std::make_shared<QSignalSpy>(m, &QAbstractItemModel::rowsRemoved),
                      std::make_shared<QSignalSpy>(m, &QAbstractItemModel::modelReset)});
    }
    QJsonArray changed = pages.value(WorkspaceTabs::kUnassigned);
    changed.replace(7, conv(2007, QStringLiteral("Nova mensagem do cliente")));
    pages.insert(WorkspaceTabs::kUnassigned, changed);
    await(screen.tabs()->loadAllTask());
    out << "(c) reload of 3 x 25 conversations, one changed (goal: one dataChanged in total)\n";
    int total = 0;
    for (int t = 0; t < 3; ++t) {
        const Spies &sp = spies.at(t);
        out << QStringLiteral("    %1 dataChanged %2, rowsInserted %3, rowsRemoved %4, modelReset %5\n")
                   .arg(tabs.at(t), -11)
                   .arg(sp.changed->size())
                   .arg(sp.inserted->size())
                   .arg(sp.removed->size())
                   .arg(sp.reset->size());
        total += int(sp.changed->size() + sp.inserted->size() + sp.removed->size() + sp.reset->size());
    }
    out << "    signals in total: " << total << '\n';
    out.flush();
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qav.*.info=false\nqav.*.debug=false"));
    int idleSeconds = 60;
    if (const QByteArray env = qgetenv("QAV_BENCH_IDLE_SECONDS"); !env.isEmpty())
        idleSeconds = env.toInt();
    if (argc > 1)
        idleSeconds = QString::fromLocal8Bit(argv[1]).toInt();
    idleSeconds = std::max(1, idleSeconds);

    TestSupport::IsolatedStores stores;
    auto sim = TestSupport::startSeededSim();
    if (!sim) {
        out << "simulator did not start\n";
        return 1;
    }
    // The client alone: a simulator of its own process when one is at hand.
    QProcess external;
    const QString simProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/chatwoot-sim");
    external.start(simProgram, QStringList());
    QString externalUrl;
    if (external.waitForStarted(3000) && external.waitForReadyRead(5000)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("at (http://\\S+)"))
                                              .match(QString::fromUtf8(external.readLine()));
        externalUrl = m.captured(1);
    }
    const QString where = externalUrl.isEmpty()
                              ? QStringLiteral("simulator in this process, so its own work is counted too")
                              : QStringLiteral("simulator in its own process");
    const QString url = externalUrl.isEmpty() ? sim->baseUrl().toString() : externalUrl;
    out << "simulator: " << where << '\n';
    startToFilled(url);
    idleCpu(url, idleSeconds, where);
    external.kill();
    external.waitForFinished(3000);

    reloadOneChange(*sim);
    return 0;
}
