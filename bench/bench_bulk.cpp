// A bulk resolve of 50 conversations against the simulator answering every resolve after
// 20 ms, beside one single resolve request under the same delay. The goal: the whole run
// within 10 x the single request, i.e. the requests really run side by side.
//   bench_bulk [runs]   (default 9)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "screens/workspace/ConversationsScreen.h"
#include "services/ChatwootApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>
#include <functional>

using Bench::spinUntil;
using TestSupport::await;

namespace {
QTextStream out(stdout);
constexpr int kConversations = 50;
constexpr int kDelayMs = 20;

// The administrator account's conversations, topped up to `count` with copies of the first.
QList<qint64> conversations(SimState &state, int count) {
    // This collects the display ids of the administrator account's conversations, in the order the
    // state holds them.
    QList<qint64> ids;
    for (const SimConversation &c : state.conversations)
        if (c.accountId == SeedData::kAdminAccountId)
            ids.append(c.displayId);
    // The first collected conversation is the model, so the account needs at least one
    // conversation in the seed.
    const SimConversation model = *state.conversation(SeedData::kAdminAccountId, ids.first());
    while (ids.size() < count) {
        SimConversation copy = model;
        // The copy has its uuid and source id cleared, so it does not carry the model's values for
        // them into the added conversation.
        copy.uuid.clear();
        copy.sourceId.clear();
        ids.append(state.addConversation(copy).displayId);
    }
    // A seed with more than `count` conversations is trimmed. For example, 60 collected ids give
    // back the first 50.
    return ids.mid(0, count);
}

// Statuses are set back to open straight in the simulator's state, with no request. This way every
// resolve in the next run is a real change.
void reopen(SimState &state, const QList<qint64> &ids) {
    for (qint64 id : ids)
        state.conversation(SeedData::kAdminAccountId, id)->status = QStringLiteral("open");
}

// The value is formatted to one decimal. For example, 21.34 becomes "21.3 ms".
QString ms(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qav.*.info=false\nqav.*.debug=false"));
    // With no argument there are 9 runs. Otherwise the argument is parsed, and anything below 1,
    // including text that is not a number (parsed as 0), gives 1 run.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;

    TestSupport::IsolatedStores stores;
    auto sim = TestSupport::startSeededSim();
    if (!sim) {
        out << "simulator did not start\n";
        return 1;
    }
    // Every POST whose path matches toggle_status is answered after the 20 ms delay, both for the
    // single request and for the bulk requests.
    sim->script(QStringLiteral("POST"), QStringLiteral(".*/toggle_status"), SimFault::delay(kDelayMs));
    const QList<qint64> ids = conversations(sim->state(), kConversations);

    ServerConfig server;
    server.id = QStringLiteral("1700000000000");
    server.url = sim->baseUrl().toString();
    server.token = SeedData::agentToken();
    server.accounts = {VozuAccount{SeedData::kAdminAccountId, QStringLiteral("QAV Atendimento"),
                                   QStringLiteral("administrator")}};
    ConversationsScreen screen;
    // Only the run's own reload: the live events of the changes would add reloads of their own.
    screen.setReloadDelay(std::chrono::hours(1), std::chrono::hours(1));
    screen.start(server, server.accounts.first());
    // The workspace counts as loaded once none of the three tabs is loading and the screen has a
    // session.
    const auto settled = [&] {
        for (const QString &tab : {WorkspaceTabs::kMe, WorkspaceTabs::kUnassigned, WorkspaceTabs::kAll})
            if (screen.tabs()->isLoading(tab))
                return false;
        return screen.session() != nullptr;
    };
    if (!spinUntil(settled, 10000)) {
        out << "workspace did not load\n";
        return 1;
    }
    // This client is separate from the screen's and serves only the single-request baseline.
    ChatwootApi api(server.url, server.token, SeedData::kAdminAccountId);

    // Time to the moment the last resolve was answered: the reload follows right after it.
    QElapsedTimer clock;
    double reloadStartedAt = -1;
    QObject::connect(sim.get(), &ChatwootSim::requestReceived, &app, [&](const SimRequest &r) {
        if (reloadStartedAt < 0 && r.method == QLatin1String("GET") &&
            r.path.endsWith(QLatin1String("/conversations")))
            reloadStartedAt = double(clock.nsecsElapsed()) / 1e6;
    });

    QList<double> single, requests, whole;
    QString result;
    for (int i = 0; i < runs; ++i) {
        // All conversations are reopened before the single request, so its resolve changes a
        // status too.
        reopen(sim->state(), ids);
        clock.restart();
        await(api.toggleStatus(ids.first(), QStringLiteral("resolved")));
        single.append(double(clock.nsecsElapsed()) / 1e6);

        reopen(sim->state(), ids);
        // Every id goes into the screen's selection, so the bulk resolve covers all 50.
        for (qint64 id : ids)
            screen.selection()->enter(double(id));
        // Resetting to -1 lets the handler record the first conversations GET of this run. If none
        // arrives, -1 is what gets appended.
        reloadStartedAt = -1;
        QMetaObject::Connection toast =
            QObject::connect(screen.selection(), &WorkspaceSelection::toastRequested, &app,
                             [&](const QString &text, ToastKind::Kind kind) {
                                 // Only the last toast that is not a progress toast is kept. It is
                                 // printed as the run's result.
                                 if (kind != ToastKind::Progress)
                                     result = text;
                             });
        clock.restart();
        // The await returns only when the whole bulk task is done, so `whole` includes its reload.
        await(screen.selection()->resolveTask());
        whole.append(double(clock.nsecsElapsed()) / 1e6);
        requests.append(reloadStartedAt);
        // Disconnecting stops the next run's connection from stacking a second handler on the same
        // signal.
        QObject::disconnect(toast);
    }

    const double one = TestSupport::median(single);
    const double all = TestSupport::median(whole);
    const double sent = TestSupport::median(requests);
    out << "bulk resolve, " << kConversations << " conversations, " << kDelayMs
        << " ms per request, median of " << runs << " runs (result: " << result << ")\n";
    out << "  one request:                 " << ms(one) << "\n";
    // The 50 answered requests are shown relative to one request. For example, 44.0 ms against
    // 22.0 ms prints 2.0 x.
    out << "  50 requests answered:        " << ms(sent) << "  (" << QString::number(sent / one, 'f', 1)
        << " x one request)\n";
    // The goal scales with the single request. For example, a 22 ms request allows a whole run of
    // up to 220 ms.
    out << "  whole run, with its reload:  " << ms(all) << "  (" << QString::number(all / one, 'f', 1)
        << " x one request; goal <= 10 x)\n";
    return 0;
}
