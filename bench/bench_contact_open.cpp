// A contact's screen opened: from binding the page's screen to its session and contact to the
// four answers in (the goal: about the slowest of them alone, since the four go out side by side,
// not their sum) and to the frame that shows the loaded contact, beside the round trip of each of
// its four requests alone.
// The page is made from its route, as the contacts list makes it, in a window of its own.
//   bench_contact_open [rounds]   (default 9)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/Routes.h"
#include "screens/contact/ContactScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QElapsedTimer>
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

// One request alone, in ms; negative when it failed.
template <typename Make> double roundTrip(Make make) {
    QElapsedTimer t;
    t.start();
    bool done = false;
    bool ok = false;
    auto task = [](auto request, bool *done, bool *ok) -> QCoro::Task<> {
        try {
            co_await std::move(request);
            *ok = true;
        } catch (...) {
        }
        *done = true;
    }(make(), &done, &ok);
    if (!spinUntil([&] { return done; }) || !ok)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv) {
    WindowBench bench(argc, argv);
    const int rounds = bench.count(9);
    auto sim = WindowBench::startSim();
    if (!sim)
        return 1;
    qint64 contactId = 0;
    for (const SimContact &c : sim->state().contacts)
        if (c.accountId == SeedData::kAdminAccountId && !c.customAttributes.isEmpty() &&
            !c.labels.isEmpty()) {
            contactId = c.id;
            break;
        }
    auto session = TestSupport::session(*sim);
    const std::shared_ptr<ChatwootApi> api = session->api();

    QList<double> alone[4];
    for (int i = 0; i < rounds; ++i) {
        const double t[4] = {roundTrip([&] { return api->contact(contactId); }),
                             roundTrip([&] { return api->customFields(); }),
                             roundTrip([&] { return api->labels(); }),
                             roundTrip([&] { return api->contactLabels(contactId); })};
        for (int k = 0; k < 4; ++k) {
            if (t[k] < 0) {
                err << "a request failed\n";
                return 1;
            }
            alone[k].append(t[k]);
        }
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 760);
    window.show();
    QList<double> loaded;
    QList<double> opened;
    for (int i = 0; i < rounds; ++i) {
        QQmlComponent component(&engine, Routes::pageOf(QStringLiteral("contact")));
        auto *page = qobject_cast<QQuickItem *>(component.create());
        if (!page) {
            err << component.errorString();
            return 1;
        }
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        auto *screen = page->findChild<ContactScreen *>();
        if (!screen || !nextFrame(&window))
            return 1;
        QElapsedTimer t;
        t.start();
        screen->setSession(session.get());
        screen->setContactId(contactId);
        if (!spinUntil([&] { return screen->ready(); })) {
            err << "the contact never loaded\n";
            return 1;
        }
        loaded.append(double(t.nsecsElapsed()) / 1e6);
        if (!nextFrame(&window)) {
            err << "the contact never showed\n";
            return 1;
        }
        opened.append(double(t.nsecsElapsed()) / 1e6);
        delete page;
    }

    const double slowest = std::max({TestSupport::median(alone[0]), TestSupport::median(alone[1]),
                                     TestSupport::median(alone[2]), TestSupport::median(alone[3])});
    const double sum = TestSupport::median(alone[0]) + TestSupport::median(alone[1]) +
                       TestSupport::median(alone[2]) + TestSupport::median(alone[3]);
    out << "contact screen, median of " << rounds << " rounds\n";
    out << "  alone: contact " << ms(TestSupport::median(alone[0])) << ", definitions "
        << ms(TestSupport::median(alone[1])) << ", labels " << ms(TestSupport::median(alone[2]))
        << ", contact's labels " << ms(TestSupport::median(alone[3])) << "\n";
    out << "  slowest alone " << ms(slowest) << ", all four one after another " << ms(sum) << "\n";
    out << "  opened to the four answers in: " << ms(TestSupport::median(loaded))
        << ", to the frame that shows the contact: " << ms(TestSupport::median(opened)) << "\n";
    return 0;
}
