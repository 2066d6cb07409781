// The contacts searched on the server, in an account with 500 more contacts than the seed's:
// from the last keystroke of a name typed in the page's search field to the frame that shows the
// server's matches. The goal: the 400 ms pause, one round trip of the same search, at most one
// frame more. Between rounds the field is erased and the full list comes back; on the offscreen
// platform with no idle time before a frame.
//   bench_contacts_search [rounds]   (default 7)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/Routes.h"
#include "screens/contacts/ContactsScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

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
constexpr int kExtraContacts = 500;
constexpr double kFrameMs = 1000.0 / 60;

const QStringList kFirst = {QStringLiteral("Ana"),      QStringLiteral("Bruno"), QStringLiteral("Clara"),
                            QStringLiteral("Diego"),    QStringLiteral("Elisa"), QStringLiteral("Fábio"),
                            QStringLiteral("Gabriela"), QStringLiteral("Heitor")};
const QStringList kLast = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Costa"),
                           QStringLiteral("Lima"),  QStringLiteral("Rocha"), QStringLiteral("Gomes"),
                           QStringLiteral("Mendes")};
// Typed a round each, in turn: each finds its own first page of matches.
const QStringList kQueries = {QStringLiteral("silva"), QStringLiteral("souza"), QStringLiteral("costa"),
                              QStringLiteral("lima"), QStringLiteral("rocha")};

void seed(ChatwootSim &sim) {
    SimState &state = sim.state();
    const qint64 now = state.now();
    for (int i = 0; i < kExtraContacts; ++i) {
        SimContact c;
        c.id = state.nextId("contacts");
        c.accountId = SeedData::kAdminAccountId;
        c.name =
            kFirst.at(i % kFirst.size()) + QLatin1Char(' ') + kLast.at((i / kFirst.size()) % kLast.size());
        c.phoneNumber = QStringLiteral("+5511%1").arg(900000000 + i);
        c.createdAt = now - 86400;
        c.lastActivityAt = now - 60 * (i + 1);
        state.contacts.append(c);
    }
}

// One round trip of the search, in ms; negative when it failed.
double roundTrip(AccountSession &session, const QString &query) {
    QElapsedTimer t;
    t.start();
    bool done = false;
    bool ok = false;
    auto task = [](std::shared_ptr<ChatwootApi> api, QString query, bool *done, bool *ok) -> QCoro::Task<> {
        try {
            *ok = !(co_await api->searchContacts(query)).isEmpty();
        } catch (...) {
        }
        *done = true;
    }(session.api(), query, &done, &ok);
    if (!spinUntil([&] { return done; }) || !ok)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

qsizetype answered(ChatwootSim &sim, const QString &path) {
    return sim.answeredTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/\\d+") + path).size();
}

// The page's records as ids, in order.
QList<qint64> shownIds(const ContactsScreen &screen) {
    QList<qint64> ids;
    for (const QJsonObject &r : screen.model()->records())
        ids.append(RecordListModel::idOf(r));
    return ids;
}
} // namespace

int main(int argc, char **argv) {
    // A frame follows its request at once, not after the offscreen platform's idle time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    WindowBench bench(argc, argv);
    const int rounds = bench.count(7);
    auto sim = WindowBench::startSim();
    if (!sim)
        return 1;
    seed(*sim);
    auto session = TestSupport::session(*sim);

    QList<double> trips;
    for (int i = 0; i < rounds; ++i) {
        const double t = roundTrip(*session, kQueries.at(i % kQueries.size()));
        if (t < 0) {
            err << "the search failed\n";
            return 1;
        }
        trips.append(t);
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1000, 760);
    window.show();
    QQmlComponent component(&engine, Routes::pageOf(QStringLiteral("contacts")));
    auto *page = qobject_cast<QQuickItem *>(component.create());
    if (!page) {
        err << component.errorString();
        return 1;
    }
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    auto *screen = page->findChild<ContactsScreen *>();
    if (!screen)
        return 1;
    screen->setSession(session.get());
    if (!spinUntil([&] { return screen->model()->count() > 0 && screen->requests()->busyMap().isEmpty(); })) {
        err << "the contacts never arrived\n";
        return 1;
    }
    nextFrame(&window);

    QList<double> merged;
    QList<double> shown;
    for (int i = 0; i < rounds; ++i) {
        const QString query = kQueries.at(i % kQueries.size());
        const QList<qint64> before = shownIds(*screen);
        const qsizetype searches = answered(*sim, QStringLiteral("/contacts/search"));
        for (qsizetype k = 0; k + 1 < query.size(); ++k)
            keystroke(window, Qt::Key(query.at(k).toUpper().unicode()), QString(query.at(k)));
        QElapsedTimer t;
        const QChar last = query.back();
        t.start();
        keystroke(window, Qt::Key(last.toUpper().unicode()), QString(last));
        if (!spinUntil([&] {
                return answered(*sim, QStringLiteral("/contacts/search")) > searches && !screen->refreshing();
            })) {
            err << "the search never answered\n";
            return 1;
        }
        merged.append(double(t.nsecsElapsed()) / 1e6);
        if (!nextFrame(&window))
            return 1;
        shown.append(double(t.nsecsElapsed()) / 1e6);
        if (shownIds(*screen) == before) {
            err << "\"" << query << "\" left the rows as they were\n";
            return 1;
        }
        if (i == 0)
            out << "\"" << query << "\" shows " << screen->model()->count() << " contacts\n";

        // Erased, and the full list back before the next round.
        const qsizetype lists = answered(*sim, QStringLiteral("/contacts"));
        for (qsizetype k = 0; k < query.size(); ++k)
            keystroke(window, Qt::Key_Backspace, QString());
        if (!spinUntil(
                [&] { return answered(*sim, QStringLiteral("/contacts")) > lists && !screen->refreshing(); }))
            return 1;
        nextFrame(&window);
    }
    const double trip = TestSupport::median(trips);
    const double total = TestSupport::median(shown);
    const double goal = ContactsScreen::kSearchPauseMs + trip + kFrameMs;
    out << "contacts search, " << rounds << " rounds, " << kExtraContacts << " contacts besides the seed's\n";
    out << "  one round trip of the search: " << ms(trip, 1) << " (median)\n";
    out << "  last keystroke to the matches in the model: " << ms(TestSupport::median(merged), 1)
        << " (median)\n";
    out << "  last keystroke to the frame that shows them: " << ms(total, 1) << " (median), worst "
        << ms(*std::max_element(shown.cbegin(), shown.cend()), 1) << "\n";
    out << "  beyond the pause and the round trip: " << ms(total - ContactsScreen::kSearchPauseMs - trip, 1)
        << " (goal <= " << ms(kFrameMs, 1) << "; total goal " << ms(goal, 1) << ")\n";
    delete page;
    session.reset();
    return 0;
}
