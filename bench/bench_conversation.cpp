// Conversation view cost against the seeded simulator: a 20-message page parsed and laid out as
// bubbles, a broadcast "message.created" until its bubble is on screen, and the memory a
// 2,000-message timeline takes over an empty one. Prints medians; run by hand, never as a test.
//   bench_conversation [window-height]   (default 800)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "models/MessageListModel.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <functional>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using namespace Bench;

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestSupport::IsolatedStores stores;
    AppStartup::prepareRuntime();
    QTextStream out(stdout);
    QTextStream err(stderr);

    auto sim = TestSupport::startSeededSim();
    if (!sim)
        return 1;
    const auto session = TestSupport::session(*sim);
    const std::shared_ptr<ChatwootApi> api = session->api();
    const qint64 conv = longestConversation(*sim);
    const QJsonArray page = TestSupport::await(api->messages(conv));

    QQmlEngine engine;
    QQuickWindow window;
    engine.setIncubationController(window.incubationController()); // as the app does
    // A taller window (first argument, in pixels) puts more of the page in view at once.
    const int height = argc > 1 ? std::max(400, QString::fromLocal8Bit(argv[1]).toInt()) : 800;
    window.resize(900, height);
    window.show();

    // 1. One page parsed, handed to the model of a freshly opened view and laid out as bubbles:
    //    what the agent waits for on opening a conversation (delegates built, none reused).
    {
        QList<double> parseMs, layoutMs, frameMs;
        int built = 0;
        int builtAtOnce = 0;
        ConversationScreen screen; // opened once, so the timeline shows rather than the spinner
        screen.open(TestSupport::conversationParams(session.get(), conv));
        if (!spinUntil([&] { return !screen.loading(); }))
            return 1;
        for (int run = 0; run < 41; ++run) {
            screen.messages()->setMessages({});
            QQuickItem *view = createView(&engine, &window, &screen);
            if (!view || !nextFrame(&window))
                return 1;
            QQuickItem *list = findListView(view);
            if (!list) {
                err << "no list view in the conversation view\n";
                return 1;
            }
            QElapsedTimer t;
            t.start();
            const QList<VozuMessage> messages = VozuMessage::parse(page);
            const double parsed = double(t.nsecsElapsed()) / 1e6;
            screen.messages()->setMessages(messages);
            QMetaObject::invokeMethod(list, "forceLayout");
            const double laidOut = double(t.nsecsElapsed()) / 1e6;
            builtAtOnce = TestSupport::visibleItems(view, QStringLiteral("messageBubble")).size();
            nextFrame(&window);
            const double framed = double(t.nsecsElapsed()) / 1e6;
            built = TestSupport::visibleItems(view, QStringLiteral("messageBubble")).size();
            delete view;
            if (run == 0)
                continue; // first run pays for compiling the delegate
            parseMs.append(parsed);
            layoutMs.append(laidOut);
            frameMs.append(framed);
        }
        out << "page of " << page.size() << " records (" << builtAtOnce << " bubbles built at once, " << built
            << " after the frame): parse median " << TestSupport::median(parseMs)
            << " ms; parse + lay out as bubbles median " << TestSupport::median(layoutMs) << " ms (fastest "
            << *std::min_element(layoutMs.cbegin(), layoutMs.cend())
            << " ms); up to the frame presented (offscreen, software) median " << TestSupport::median(frameMs)
            << " ms over " << parseMs.size() << " runs\n";
    }

    // 2. A live "message.created" from the simulator until the frame showing its bubble.
    {
        auto cable = TestSupport::connectedCable(*sim);
        if (!cable) {
            err << "live channel did not connect\n";
            return 1;
        }
        ConversationScreen screen;
        ConversationScreen::Params p = TestSupport::conversationParams(session.get(), conv);
        p.cable = cable.get();
        screen.open(p);
        QQuickItem *view = createView(&engine, &window, &screen);
        if (!view || !spinUntil([&] { return !screen.loading(); }) || !nextFrame(&window))
            return 1;
        QList<double> liveMs;
        for (int run = 0; run < 30; ++run) {
            const int before = screen.messages()->count();
            const QJsonObject record{
                {QStringLiteral("id"), 9000000 + run},
                {QStringLiteral("content"), QStringLiteral("Mensagem ao vivo %1").arg(run)},
                {QStringLiteral("message_type"), 0},
                {QStringLiteral("conversation_id"), conv},
                {QStringLiteral("created_at"), 1765800000 + run}};
            QElapsedTimer t;
            t.start();
            sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"), record);
            if (!spinUntil([&] { return screen.messages()->count() > before; }, 5000) ||
                !nextFrame(&window)) {
                err << "live message did not arrive\n";
                return 1;
            }
            liveMs.append(double(t.nsecsElapsed()) / 1e6);
            spinUntil([] { return false; }, 30); // let the scroll animation settle between runs
        }
        out << "broadcast to bubble drawn: median " << TestSupport::median(liveMs) << " ms over "
            << liveMs.size() << " runs\n";
        screen.close();
        delete view;
    }

    // 3. Memory of a 2,000-message timeline over an empty one, with the view showing it.
    {
        ConversationScreen screen;
        QQuickItem *view = createView(&engine, &window, &screen);
        if (!view || !nextFrame(&window))
            return 1;
        QList<VozuMessage> many;
        const QList<VozuMessage> base = VozuMessage::parse(page);
        for (int i = 0; many.size() < 2000; ++i) {
            VozuMessage m = base.at(i % base.size());
            m.id = i + 1;
            m.content = m.content + QStringLiteral(" #%1").arg(i); // distinct text, as real histories are
            many.append(m);
        }
        malloc_trim(0);
        const double empty = rssKiB();
        screen.messages()->setMessages(many);
        nextFrame(&window);
        malloc_trim(0);
        const double full = rssKiB();
        out << "resident memory: empty timeline " << empty / 1024 << " MiB, 2,000 messages " << full / 1024
            << " MiB (+" << (full - empty) / 1024 << " MiB, " << (full - empty) * 1024 / 2000
            << " bytes a message)\n";
        delete view;
    }
    return 0;
}
