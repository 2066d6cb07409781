// Frames drawn by a workspace at rest: the app's root in a window, the conversation list and a
// conversation open in the pane, the live channel connected, the composer holding the keyboard.
// Once the composer's caret rests (CaretRest) nothing on screen changes, so the goal is 0 frames
// over the window (10 s by default). Beside it, the frames of the second after the conversation
// finished loading, when only the timeline's buffer is still being built (and a spinner hidden
// with its item must not keep turning). A frame is counted at QQuickWindow::frameSwapped. When frames
// were drawn, the objects still running (animations, indicators, timers) are listed with whether
// they are on screen, which names what keeps the window drawing. On the offscreen platform a frame
// follows its update request after Qt's idle time (QT_QPA_UPDATE_IDLE_TIME, 5 ms by default);
// with 0 a window that is asked for frames all the time draws as fast as it can.
// Run by hand, never as a test.
//   bench_idle_frames [seconds]   (default 10)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "models/ConversationListModel.h"
#include "screens/conversation/ConversationScreen.h"
#include "screens/workspace/ConversationsScreen.h"
#include "screens/workspace/WorkspaceTabs.h"
#include "services/AppServices.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using namespace Bench;

namespace {
QTextStream out(stdout);
QTextStream err(stderr);

// An object by name among the window's items and what each of them owns (the visual tree, which
// a view made by a Loader joins without being the loader's QObject child).
QObject *findNamed(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (item->objectName() == name)
            return item;
        if (auto *found = item->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return found;
        pending.append(item->childItems());
    }
    return nullptr;
}

// Every object under the window's items (the visual tree and what each item owns) whose
// `running` is true, with whether it is on screen.
QStringList runningObjects(QQuickItem *root) {
    QSet<QObject *> seen;
    QStringList found;
    const auto describe = [&](QObject *o, QQuickItem *owner) {
        if (seen.contains(o))
            return;
        seen.insert(o);
        const QVariant running = o->property("running");
        if (!running.isValid() || !running.toBool())
            return;
        QString where;
        for (QObject *p = o; p && where.count(QLatin1Char('/')) < 4; p = p->parent())
            if (!p->objectName().isEmpty())
                where += QLatin1Char('/') + p->objectName();
        found.append(QStringLiteral("%1 %2 owner-visible=%3 owner-opacity=%4")
                         .arg(QString::fromLatin1(o->metaObject()->className()), where,
                              owner && owner->isVisible() ? QStringLiteral("yes") : QStringLiteral("no"))
                         .arg(owner ? owner->opacity() : 0));
    };
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        describe(item, item);
        for (QObject *child : item->findChildren<QObject *>())
            describe(child, qobject_cast<QQuickItem *>(child) ? qobject_cast<QQuickItem *>(child) : item);
        pending.append(item->childItems());
    }
    return found;
}
} // namespace

int main(int argc, char *argv[]) {
    WindowBench bench(argc, argv);
    const int seconds = bench.count(10);
    auto sim = WindowBench::startSim();
    if (!sim)
        return 1;
    TestSupport::await(TestSupport::storeWorkspace(TestSupport::seededServer(sim->baseUrl())));
    AppServices::Config config;
    config.maximiseWorkspace = false;
    AppServices services(config);
    QQmlEngine engine;
    services.install(&engine);
    QQuickWindow window;
    window.resize(1280, 800);
    if (!AppStartup::createRoot(&engine, &window)) {
        err << "the root did not load\n";
        return 1;
    }
    window.show();

    QQuickItem *page = nullptr;
    ConversationsScreen *workspace = nullptr;
    if (!spinUntil(
            [&] {
                page = TestSupport::visibleItems(window.contentItem(), QStringLiteral("conversationsPage"))
                           .value(0);
                workspace = page ? page->findChild<ConversationsScreen *>() : nullptr;
                return workspace && workspace->live() && !workspace->tabs()->mine()->records().isEmpty();
            },
            15000)) {
        err << "the workspace did not open\n";
        return 1;
    }
    int frames = 0;
    QElapsedTimer clock;
    QList<int> perSecond;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            ++frames;
            if (!perSecond.isEmpty())
                ++perSecond[std::min<int>(int(perSecond.size()) - 1, int(clock.elapsed() / 1000))];
        },
        Qt::DirectConnection);

    const qint64 conv = conversation::id(workspace->tabs()->mine()->records().first());
    QMetaObject::invokeMethod(page, "openConversation", Q_ARG(QVariant, double(conv)));
    ConversationScreen *screen = nullptr;
    QObject *caret = nullptr;
    if (!spinUntil(
            [&] {
                QQuickItem *view =
                    TestSupport::visibleItems(window.contentItem(), QStringLiteral("conversationView"))
                        .value(0);
                screen = view ? view->property("screen").value<ConversationScreen *>() : nullptr;
                caret = findNamed(window.contentItem(), QStringLiteral("composerCaretRest"));
                return screen && !screen->loading() && caret;
            },
            15000)) {
        err << "the conversation did not open: screen " << (screen ? "there" : "missing") << ", caret rest "
            << (caret ? "there" : "missing") << "\n";
        return 1;
    }
    // Once the conversation is in, its spinner is gone and the bubbles in view are drawn: the
    // frames of the next second are what building the rest of the timeline asks for.
    const int loadedAt = frames;
    spinUntil([] { return false; }, 1000);
    const int afterLoad = frames - loadedAt;

    // The agent clicks into the composer, as before typing: its caret blinks, then rests.
    auto *field =
        qobject_cast<QQuickItem *>(findNamed(window.contentItem(), QStringLiteral("composerField")));
    if (!field) {
        err << "no composer\n";
        return 1;
    }
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    QTest::mouseMove(&window, QPoint(window.width() / 2, 40)); // over the top bar, on no button
    QQuickItem *focus = window.activeFocusItem();
    out << "keyboard on: " << (focus ? focus->metaObject()->className() : "nothing") << " "
        << (focus ? focus->objectName() : QString()) << "\n";
    if (!spinUntil([&] { return caret->property("resting").toBool(); }, 30000)) {
        err << "the composer's caret did not rest (is the keyboard elsewhere?)\n";
    }
    spinUntil([] { return false; }, 1000); // what the last change asked for is drawn

    perSecond = QList<int>(seconds, 0);
    const int restFrom = frames;
    clock.start();
    spinUntil([&] { return clock.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
    const int atRest = frames - restFrom;

    out << "QT_QPA_UPDATE_IDLE_TIME="
        << qEnvironmentVariable("QT_QPA_UPDATE_IDLE_TIME", QStringLiteral("(5)")) << "\n";
    out << "frames drawn in the second after the conversation loaded: " << afterLoad << "\n";
    out << "frames drawn at rest over " << seconds << " s: " << atRest << " (goal 0)\n";
    QStringList counts;
    for (int n : perSecond)
        counts.append(QString::number(n));
    out << "per second: " << counts.join(QLatin1Char(' ')) << "\n";
    const QStringList running = runningObjects(window.contentItem());
    out << "running objects: " << running.size() << "\n";
    for (const QString &line : running)
        out << "  " << line << "\n";
    return 0;
}
