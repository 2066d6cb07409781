// A storm of live messages into the open conversation: 1,000 "message.created" broadcasts from
// the simulator (short and long texts, emoji, links), each shown as it arrives, then the view
// left to settle. Prints how much resident memory grew per 1,000 messages and the CPU the
// process used once the storm was over. Run by hand, never as a test.
//   bench_storm [messages]   (default 1000)
#include "BenchSupport.h"
#include "ChatwootSim.h"
#include "SeedData.h"
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "models/MessageListModel.h"
#include "screens/conversation/ConversationScreen.h"
#include "services/AccountSession.h"
#include "services/ChatwootApi.h"
#include "services/ChatwootCable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <functional>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

using namespace Bench;

namespace {
// Lets the event loop run for `ms` without polling, so the process's own CPU use can be measured.
void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time (user + system) the process has used, in milliseconds.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The texts of a busy inbox: short answers, long complaints, emoji and links, each distinct.
QString stormText(int i) {
    switch (i % 5) {
    case 0:
        return QStringLiteral("Oi, tudo bem? %1").arg(i);
    case 1:
        return QStringLiteral("Bom dia! Meu pedido %1 ainda não chegou e o rastreio não atualiza desde "
                              "segunda-feira. Já liguei duas vezes e ninguém me deu uma previsão. Preciso "
                              "do produto até sexta para um presente, vocês conseguem verificar com a "
                              "transportadora e me dar um retorno ainda hoje? Obrigada pela atenção.")
            .arg(i);
    case 2:
        return QStringLiteral("Perfeito 👍🎉 obrigado!! 😀❤️ #%1").arg(i);
    case 3:
        return QStringLiteral("Segue o comprovante: https://loja.example.com.br/pedidos/%1?via=whatsapp e "
                              "também www.example.org/ajuda")
            .arg(i);
    default:
        return QStringLiteral("*Importante*: o código é `QAV-%1` e o _prazo_ termina ~amanhã~ hoje.").arg(i);
    }
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestSupport::IsolatedStores stores;
    AppStartup::prepareRuntime();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int storm = argc > 1 ? std::max(100, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;

    auto sim = TestSupport::startSeededSim();
    if (!sim)
        return 1;
    const auto session = TestSupport::session(*sim);
    const std::shared_ptr<ChatwootApi> api = session->api();
    const qint64 conv = longestConversation(*sim);
    auto cable = TestSupport::connectedCable(*sim);
    if (!cable) {
        err << "live channel did not connect\n";
        return 1;
    }

    QQmlEngine engine;
    QQuickWindow window;
    engine.setIncubationController(window.incubationController()); // as the app does
    window.resize(900, 800);
    window.show();

    ConversationScreen screen;
    ConversationScreen::Params p = TestSupport::conversationParams(session.get(), conv);
    p.cable = cable.get();
    screen.open(p);
    QQuickItem *view = createView(&engine, &window, &screen);
    if (!view)
        return 1;
    if (!spinUntil([&] { return !screen.loading(); }))
        return 1;

    int sent = 0;
    // Sends `n` messages, each waited for until the timeline holds it, with the window drawing
    // between them as it would for a person watching.
    const auto send = [&](int n) {
        for (int i = 0; i < n; ++i, ++sent) {
            const int before = screen.messages()->count();
            const QJsonObject record{{QStringLiteral("id"), 9000000 + sent},
                                     {QStringLiteral("content"), stormText(sent)},
                                     {QStringLiteral("message_type"), sent % 3 == 0 ? 1 : 0},
                                     {QStringLiteral("conversation_id"), conv},
                                     {QStringLiteral("created_at"), 1765800000 + sent}};
            sim->cable().broadcast(SeedData::agentPubsubToken(), QStringLiteral("message.created"), record);
            if (!spinUntil([&] { return screen.messages()->count() > before; }, 5000))
                return false;
            if (i % 10 == 0)
                spinFor(16); // a frame now and then, as a busy minute would draw
        }
        return true;
    };

    spinFor(1000);
    const double opened = rssKiB();
    // Warm-up: caches, fonts, glyphs and the delegate pool reach their working size first.
    if (!send(200)) {
        err << "live message did not arrive\n";
        return 1;
    }
    spinFor(2000);
    const double before = rssKiB();

    QElapsedTimer clock;
    clock.start();
    if (!send(storm)) {
        err << "live message did not arrive\n";
        return 1;
    }
    const double stormSeconds = clock.elapsed() / 1000.0;
    const double cpuAtEnd = cpuMs();
    spinFor(1000);
    const double cpuFirstSecond = cpuMs() - cpuAtEnd;
    spinFor(2000);
    const double cpuAfter = cpuMs() - cpuAtEnd - cpuFirstSecond;
    const double after = rssKiB();

    const double growthMiB = (after - before) / 1024;
    // Resident memory as the agent's system sees it: the allocator is never asked to give anything
    // back, the app has to manage that itself.
    out << storm << " live messages in " << stormSeconds << " s into a conversation of "
        << screen.messages()->count() << " messages\n";
    out << "resident memory: " << before / 1024 << " MiB before, " << after / 1024 << " MiB after settling (+"
        << growthMiB << " MiB, " << growthMiB * 1000 / storm << " MiB per 1,000 messages)\n";
    out << "from the conversation just opened: " << opened / 1024 << " MiB, +" << (after - opened) / 1024
        << " MiB after " << sent << " messages\n";
    out << "CPU after the last message: " << cpuFirstSecond << " ms in the first second, " << cpuAfter / 2
        << " ms a second over the next two\n";
    delete view;
    return 0;
}
