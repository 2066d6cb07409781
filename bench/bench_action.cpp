// The "Resolver" button of the open conversation's top bar until the new status is on screen,
// with the simulator answering at once. A real mouse click at the button's centre, alternately
// resolving and reopening; from the click it times (a) the first frame presented whose button
// shows the new status, (b) the simulator sending its answer, (b') the screen taking the answer in
// and (c) the first frame presented after the answer was taken in with the status final. Beside
// them, the same toggle_status request alone through the screen's own client. The goal: (c) within
// one 60 Hz frame of the request alone. On the offscreen platform a frame follows its update
// request after Qt's idle time of 5 ms (QT_QPA_UPDATE_IDLE_TIME), which (a) and (c) include.
// Run by hand, never as a test.
//   bench_action [runs]   (default 15, after 2 uncounted warm-up runs)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "core/RequestRunner.h"
#include "screens/conversation/ConversationActions.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using namespace Bench;

namespace {
QTextStream out(stdout);
QTextStream err(stderr);
constexpr int kWarmUp = 2;
constexpr double kFrameMs = 1000.0 / 60;

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString line(const QList<double> &samples) {
    return QStringLiteral("median %1  (min %2, max %3)")
        .arg(ms(TestSupport::median(samples)), ms(*std::min_element(samples.cbegin(), samples.cend())),
             ms(*std::max_element(samples.cbegin(), samples.cend())));
}

// The view as the workspace's right-hand pane shows it: only there does the top bar carry the
// resolve button.
QQuickItem *embeddedView(QQmlEngine *engine, QQuickWindow *window, ConversationScreen *screen) {
    QQmlComponent component(engine);
    component.setData("import QavVozu\nConversationView {}", QUrl(QStringLiteral("qrc:/bench/View.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("screen"), QVariant::fromValue(screen)}, {QStringLiteral("embedded"), true}});
    auto *view = qobject_cast<QQuickItem *>(object);
    if (!view) {
        err << component.errorString();
        return nullptr;
    }
    view->setParentItem(window->contentItem());
    view->setSize(window->size());
    return view;
}

QString buttonText(const QString &status) {
    return status == QLatin1String("resolved") ? QStringLiteral("Reabrir") : QStringLiteral("Resolver");
}
} // namespace

int main(int argc, char *argv[]) {
    WindowBench bench(argc, argv);
    const int runs = bench.count(15);
    auto sim = WindowBench::startSim();
    if (!sim)
        return 1;
    // What the server holds at a time: a run starts only when it holds nothing.
    int held = 0;
    QObject::connect(sim.get(), &ChatwootSim::requestReceived, bench.app(), [&] { ++held; });
    QObject::connect(sim.get(), &ChatwootSim::requestAnswered, bench.app(), [&] { --held; });

    const auto session = TestSupport::session(*sim);
    const qint64 conv = longestConversation(*sim);

    QQmlEngine engine;
    QQuickWindow window;
    engine.setIncubationController(window.incubationController()); // as the app does
    window.resize(1280, 800);
    window.show();
    if (!spinUntil([&] { return window.isExposed(); })) {
        err << "window was not exposed\n";
        return 1;
    }

    // Every frame presented: when, and what the button showed when the frame's scene was taken.
    // Direct connections, so the figures hold for a render thread as well; the scene is taken
    // while the GUI thread waits, so reading the button and the screen there is safe.
    QElapsedTimer clock;
    std::atomic<int> frames = 0;
    std::atomic<bool> frameOnGuiThread = true;
    std::atomic<bool> syncedShows = false, syncedFinal = false;
    std::atomic<qint64> shownAt = -1, finalAt = -1, answeredAt = -1, takenInAt = -1;
    QString target;
    QQuickItem *button = nullptr;
    ConversationScreen screen;

    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [&] {
            syncedShows =
                button && !target.isEmpty() && button->property("text").toString() == buttonText(target);
            syncedFinal = syncedShows && takenInAt >= 0 && screen.convStatus() == target;
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            ++frames;
            if (QThread::currentThread() != bench.app()->thread())
                frameOnGuiThread = false;
            const qint64 now = clock.nsecsElapsed();
            if (syncedShows && shownAt < 0)
                shownAt = now;
            if (syncedFinal && finalAt < 0)
                finalAt = now;
        },
        Qt::DirectConnection);

    ConversationScreen::Params params = TestSupport::conversationParams(session.get(), conv);
    params.initialStatus =
        sim->state().conversation(SeedData::kAdminAccountId, conv)->status; // as the list hands it on
    screen.open(params);
    QQuickItem *view = embeddedView(&engine, &window, &screen);
    if (!view || !spinUntil([&] { return !screen.loading(); }) || !nextFrame(&window))
        return 1;
    button = TestSupport::visibleItems(view, QStringLiteral("resolveButton")).value(0);
    if (!button) {
        err << "no resolve button in the top bar\n";
        return 1;
    }
    if (frames == 0) {
        err << "the window presents no frames\n";
        return 1;
    }
    const std::shared_ptr<ChatwootApi> api = screen.api();
    if (!api || api != session->api()) {
        err << "the screen does not use the session's client\n";
        return 1;
    }

    // Settled: no request in flight on either side, and no frame for 100 ms (the toast's fade and
    // the button's press have played out).
    const auto settle = [&] {
        if (!spinUntil([&] { return held == 0 && screen.requests()->busyMap().isEmpty(); }, 5000))
            return false;
        for (int i = 0; i < 50; ++i) {
            const int seen = frames;
            spinFor(100);
            if (frames == seen)
                return true;
        }
        return true; // something keeps animating; measured anyway
    };

    // 1. The request alone, on the connection the screen has just used; an even count leaves the
    //    server's status where the screen has it.
    QList<double> roundTrip;
    {
        const QString current = screen.convStatus();
        const QString other =
            current == QLatin1String("resolved") ? QStringLiteral("open") : QStringLiteral("resolved");
        const int calls = (kWarmUp + runs + 1) / 2 * 2;
        for (int i = 0; i < calls; ++i) {
            QElapsedTimer t;
            t.start();
            TestSupport::await(api->toggleStatus(conv, i % 2 == 0 ? other : current));
            const double took = double(t.nsecsElapsed()) / 1e6;
            if (i >= kWarmUp)
                roundTrip.append(took);
        }
    }

    // 2. The click on the button until the new status is on screen.
    QObject::connect(sim.get(), &ChatwootSim::requestAnswered, bench.app(), [&](const SimRequest &r) {
        if (!target.isEmpty() && answeredAt < 0 && r.path.endsWith(QLatin1String("/toggle_status")))
            answeredAt = clock.nsecsElapsed();
    });
    QObject::connect(screen.requests(), &RequestRunner::busyChanged, bench.app(), [&] {
        if (!target.isEmpty() && takenInAt < 0 && screen.requests()->busyMap().isEmpty())
            takenInAt = clock.nsecsElapsed();
    });
    auto *actions = view->findChild<ConversationActions *>(QStringLiteral("conversationActions"));
    if (!actions) {
        err << "no conversation actions in the view\n";
        return 1;
    }
    int failures = 0;
    QObject::connect(actions, &ConversationActions::toastRequested, bench.app(),
                     [&](const QString &, ToastKind::Kind kind) {
                         if (kind == ToastKind::Failure)
                             ++failures;
                     });
    QList<double> shown, answered, takenIn, final;
    const QPoint away(window.width() / 2, window.height() / 2); // over the timeline
    for (int run = 0; run < kWarmUp + runs; ++run) {
        if (!settle()) {
            err << "screen did not settle\n";
            return 1;
        }
        const QString before = screen.convStatus();
        shownAt = finalAt = answeredAt = takenInAt = -1;
        target = before == QLatin1String("resolved") ? QStringLiteral("open") : QStringLiteral("resolved");
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        clock.start();
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        if (screen.convStatus() != target) {
            err << "the click did not reach the resolve button\n";
            return 1;
        }
        if (!spinUntil([&] { return finalAt >= 0 && answeredAt >= 0; }, 5000)) {
            err << "the new status did not reach the screen\n";
            return 1;
        }
        target.clear();
        QTest::mouseMove(&window, away); // no tooltip over the next run
        if (sim->state().conversation(SeedData::kAdminAccountId, conv)->status != screen.convStatus())
            ++failures;
        if (run < kWarmUp)
            continue;
        shown.append(double(shownAt) / 1e6);
        answered.append(double(answeredAt) / 1e6);
        takenIn.append(double(takenInAt) / 1e6);
        final.append(double(finalAt) / 1e6);
    }
    settle();
    button = nullptr;

    const QSGRendererInterface::GraphicsApi graphics = window.rendererInterface()->graphicsApi();
    out << "resolve / reopen by a mouse click on the top bar's button, simulator answering at once, " << runs
        << " runs after " << kWarmUp << " warm-up"
        << (failures
                ? QStringLiteral(" (%1 runs FAILED or left the server and the screen apart)").arg(failures)
                : QString())
        << "\n";
    out << "frames: " << QGuiApplication::platformName() << " platform, "
        << (graphics == QSGRendererInterface::Software ? "software" : "hardware")
        << " scene graph, frameSwapped on the "
        << (frameOnGuiThread ? "GUI thread (basic render loop)" : "render thread (threaded render loop)")
        << ", " << frames << " frames presented in all\n";
    out << "  request alone (round trip):          " << line(roundTrip) << "\n";
    out << "  (a) click to new status drawn:        " << line(shown) << "\n";
    out << "  (b) click to simulator's answer sent: " << line(answered) << "\n";
    out << "  (b') click to answer taken in:        " << line(takenIn) << "\n";
    out << "  (c) click to final status drawn:      " << line(final) << "\n";
    const double over = TestSupport::median(final) - TestSupport::median(roundTrip);
    out << "  (c) - round trip: " << ms(over) << "; frame budget at 60 Hz: " << ms(kFrameMs) << " -> "
        << (over <= kFrameMs ? "within one frame" : "MORE than one frame") << "\n";
    delete view;
    return 0;
}
