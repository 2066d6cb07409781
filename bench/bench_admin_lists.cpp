// The administration lists at size: an account with 500 records of a kind (labels, agents).
//   (a) From binding the page's screen to its session to the first frame that shows the rows,
//       beside one round trip of the same list request (the goal: at most twice that).
//   (b) A keystroke in the search field to the frame that shows the filtered rows (the goal:
//       at most 4 ms), typed and erased a character at a time, once the screen's own requests
//       are done; on the offscreen platform with no idle time before a frame.
// Each list page is made from its route, as the menu makes it, in a window of its own.
//   bench_admin_lists [rounds]   (default 5)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/Routes.h"
#include "screens/shared/ListScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include "core/RequestRunner.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using namespace Bench;

namespace {
QTextStream out(stdout);
QTextStream err(stderr);
constexpr int kRecords = 500;

// Words the records are made of, so a search narrows the list in steps.
const QStringList kWords = {QStringLiteral("suporte"), QStringLiteral("vendas"),  QStringLiteral("cobranca"),
                            QStringLiteral("vip"),     QStringLiteral("retorno"), QStringLiteral("urgente"),
                            QStringLiteral("entrega"), QStringLiteral("troca")};

QString recordName(int i) {
    return kWords.at(i % kWords.size()) + QLatin1Char('_') + kWords.at((i / kWords.size()) % kWords.size()) +
           QLatin1Char('_') + QString::number(i);
}

void seed(ChatwootSim &sim, const QString &kind) {
    SimState &state = sim.state();
    for (int i = 0; i < kRecords; ++i) {
        if (kind == QLatin1String("labels")) {
            SimLabel l;
            l.id = state.nextId("labels");
            l.accountId = SeedData::kAdminAccountId;
            l.title = recordName(i);
            l.color = QStringLiteral("#1F93FF");
            state.labels.append(l);
        } else {
            SimUser u;
            u.id = state.nextId("users");
            u.name = recordName(i);
            u.availableName = u.name;
            u.email = QStringLiteral("agente%1@qav.com.br").arg(i);
            u.confirmed = i % 7 != 0;
            state.users.append(u);
            SimMembership m;
            m.accountId = SeedData::kAdminAccountId;
            m.userId = u.id;
            m.availability = i % 3 ? QStringLiteral("offline") : QStringLiteral("online");
            state.memberships.append(m);
        }
    }
}

QCoro::Task<QJsonArray> listOf(std::shared_ptr<ChatwootApi> api, QString kind) {
    if (kind == QLatin1String("labels"))
        co_return co_await api->labelsFull();
    co_return co_await api->agents();
}

// One round trip of the list request, in ms; negative when it failed.
double roundTrip(AccountSession &session, const QString &kind) {
    QElapsedTimer t;
    t.start();
    bool done = false;
    bool ok = false;
    auto task = [](std::shared_ptr<ChatwootApi> api, QString kind, bool *done, bool *ok) -> QCoro::Task<> {
        try {
            *ok = (co_await listOf(api, kind)).size() >= kRecords;
        } catch (...) {
        }
        *done = true;
    }(session.api(), kind, &done, &ok);
    if (!spinUntil([&] { return done; }) || !ok)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

struct Page {
    QQuickItem *item = nullptr;
    ListScreen *screen = nullptr;
};

Page makePage(QQmlEngine &engine, QQuickWindow &window, const QString &route) {
    const Routes::Route *r = Routes::find(route);
    if (!r || !r->page) {
        err << route << ": no page yet\n";
        return {};
    }
    QQmlComponent component(&engine, Routes::pageOf(route));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        err << component.errorString();
        return {};
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    return {item, item->findChild<ListScreen *>()};
}

// The time from the keystroke to the frame that follows it.
double timedKeystroke(QQuickWindow &window, Qt::Key key, const QString &text) {
    bool drawn = false;
    const auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; });
    QElapsedTimer t;
    t.start();
    keystroke(window, key, text);
    if (qEnvironmentVariableIsSet("QAV_BENCH_DETAIL"))
        err << "  keystroke handled in " << ms(double(t.nsecsElapsed()) / 1e6);
    window.update();
    const bool ok = spinUntil([&] { return drawn; });
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    if (qEnvironmentVariableIsSet("QAV_BENCH_DETAIL"))
        err << ", shown in " << ms(elapsed) << "\n";
    QObject::disconnect(c);
    return ok ? elapsed : -1;
}

bool benchKind(QQmlEngine &engine, QQuickWindow &window, const QString &route, int rounds) {
    auto sim = WindowBench::startSim();
    if (!sim)
        return false;
    seed(*sim, route);
    auto session = TestSupport::session(*sim);

    QList<double> trips;
    for (int i = 0; i < rounds; ++i) {
        const double t = roundTrip(*session, route);
        if (t < 0) {
            err << route << ": the list request failed\n";
            return false;
        }
        trips.append(t);
    }

    QList<double> firstFrames;
    double firstOpen = 0;
    QList<double> keys;
    for (int i = 0; i < rounds; ++i) {
        Page page = makePage(engine, window, route);
        if (!page.screen)
            return false;
        nextFrame(&window); // the page's empty frame, before any record
        QElapsedTimer t;
        t.start();
        page.screen->setSession(session.get());
        if (!spinUntil([&] { return page.screen->rows()->count() >= kRecords; })) {
            err << route << ": the rows never arrived\n";
            return false;
        }
        const double merged = double(t.nsecsElapsed()) / 1e6;
        if (!nextFrame(&window))
            return false;
        if (qEnvironmentVariableIsSet("QAV_BENCH_DETAIL"))
            err << "rows in the model after " << ms(merged) << "\n";
        const double shown = double(t.nsecsElapsed()) / 1e6;
        if (i == 0)
            firstOpen = shown;
        else
            firstFrames.append(shown);

        // The keystrokes are timed once the screen's own requests (a label's counts) are done.
        QElapsedTimer settled;
        settled.start();
        if (!spinUntil([&] { return page.screen->requests()->busyMap().isEmpty(); }, 120000)) {
            err << route << ": requests still running after two minutes\n";
            return false;
        }
        if (i == 0)
            out << route << ": the screen's requests done " << ms(double(settled.nsecsElapsed()) / 1e6)
                << " after the first frame\n";

        // Typed into the field that holds the keyboard, then erased.
        const QString typed = QStringLiteral("vip_tr");
        for (const QChar c : typed)
            keys.append(timedKeystroke(window, Qt::Key(c.toUpper().unicode()), QString(c)));
        const int narrowed = page.screen->rows()->count();
        for (qsizetype k = 0; k < typed.size(); ++k)
            keys.append(timedKeystroke(window, Qt::Key_Backspace, QString()));
        if (i == 0)
            out << route << ": \"" << typed << "\" leaves " << narrowed << " of " << kRecords
                << " rows; erased, " << page.screen->rows()->count() << "\n";
        delete page.item;
    }
    if (std::any_of(keys.cbegin(), keys.cend(), [](double k) { return k < 0; })) {
        err << route << ": a keystroke drew no frame\n";
        return false;
    }
    const double trip = TestSupport::median(trips);
    const double shown = TestSupport::median(firstFrames);
    out << route << ": " << kRecords << " records, one round trip " << ms(trip) << " (median of " << rounds
        << ")\n";
    out << "  to the first frame with rows: " << ms(shown) << " (median of " << firstFrames.size()
        << "; the first open, with the page's compilation: " << ms(firstOpen) << "), "
        << QString::number(shown / trip, 'f', 2) << " x the round trip (goal <= 2)\n";
    out << "  keystroke to the filtered list shown: median " << ms(TestSupport::median(keys)) << ", worst "
        << ms(*std::max_element(keys.cbegin(), keys.cend())) << " over " << keys.size()
        << " keystrokes (goal <= 4 ms)\n";
    session.reset();
    return true;
}
} // namespace

int main(int argc, char **argv) {
    // A frame follows its request at once, not after the offscreen platform's idle time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    WindowBench bench(argc, argv);
    const int rounds = bench.count(5);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1000, 760);
    window.show();
    bool ok = true;
    for (const QString &route : {QStringLiteral("labels"), QStringLiteral("agents")})
        ok = benchKind(engine, window, route, rounds) && ok;
    return ok ? 0 : 1;
}
