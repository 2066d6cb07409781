// Start-up cost: from an empty process state to the first screen drawn (offscreen), and the
// server-list store round trip. Prints the median of several runs.
#include "TestSupport.h"
#include "core/AppStartup.h"
#include "services/Storage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

// These QML modules are linked in statically, so they must be imported by name before createRoot
// can load them.
Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

int main(int argc, char *argv[]) {
    // Defaults to the offscreen platform so no display is needed; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestSupport::IsolatedStores stores;
    AppStartup::prepareRuntime();
    QTextStream out(stdout);

    QList<double> firstFrame;
    // Seven runs, each with a new window and engine, so every run pays the whole start; only the
    // first meets a cold QML cache, hence its separate figure.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        QQuickWindow window;
        window.resize(1280, 720);
        QQmlEngine engine;
        // Preferences are applied before the root is created, and their cost counts in the time.
        TestSupport::await(AppStartup::applyStoredPreferences());
        if (!AppStartup::createRoot(&engine, &window))
            return 1;
        bool drawn = false;
        // The first swapped frame marks the screen as drawn; events are processed until it
        // arrives.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; });
        window.show();
        while (!drawn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        firstFrame.append(double(t.nsecsElapsed()) / 1e6);
    }
    out << "startup to first frame (offscreen): median " << TestSupport::median(firstFrame) << " ms over "
        << firstFrame.size() << " runs (first run, cold QML cache: " << firstFrame.first() << " ms)\n";

    QList<ServerConfig> servers;
    for (int i = 0; i < 10; ++i) {
        ServerConfig s;
        // Ten distinct ids; the 50 runs cycle through them by run % 10, so run 13 updates
        // servers[3].
        s.id = QString::number(1700000000000LL + i);
        s.url = QStringLiteral("chat%1.example.com").arg(i);
        s.token = QString(24, QLatin1Char('t'));
        s.accounts = {{1, QStringLiteral("Suporte"), QStringLiteral("agent")},
                      {2, QStringLiteral("Vendas"), {}}};
        servers.append(s);
    }
    QList<double> roundTrip;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer t;
        t.start();
        TestSupport::await(Storage::upsertServer(servers[run % servers.size()]));
        TestSupport::await(Storage::loadServers());
        // Microseconds here (nanoseconds / 1e3), unlike the milliseconds above.
        roundTrip.append(double(t.nsecsElapsed()) / 1e3);
    }
    out << "upsert + load of a 10-server list (in-memory secure store): median "
        << TestSupport::median(roundTrip) << " us\n";
    return 0;
}
