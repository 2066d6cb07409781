#include "AppEntry.h"
#include "AppStartup.h"
#include "QavVozuApp.h"
#include "WindowState.h"
#include "base/Logging.h"
#include "services/AppServices.h"
#include "services/Notifications.h"
#include "services/PrivateFiles.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <exception>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
// Start-up may fail before the host's event loop runs, where exit() would be forgotten and leave
// a process with no window behind; queued, the loop ends as soon as it starts.
void failStart() {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QCoro::Task<> runMain(QQuickWindow *window, void (*ready)(QQuickWindow *), QUrl rootUrl) {
    try {
        co_await AppStartup::applyStoredPreferences();
        AppServices::Config config;
        AppServices::takeSuggestedServer(config);
        auto *services = new AppServices(std::move(config), window);
        // Not awaited: a first notification initialises on its own if needed.
        services->notifications()->init();
        window->setTitle(QavVozuApp::title());
        WindowState::restoreWindowBounds(window);
        new WinStateSaver(window);
        auto *engine = new QQmlEngine(window);
        services->install(engine);
        QObject::connect(engine, &QQmlEngine::quit, qApp, &QCoreApplication::quit);
        if (!AppStartup::createRoot(engine, window, rootUrl)) {
            failStart();
            co_return;
        }
        // Attachments opened on an earlier day have been read by now; not before the first frame.
        QTimer::singleShot(std::chrono::seconds(10), window,
                           [] { PrivateFiles::sweep(std::chrono::hours(24)); });
    } catch (const std::exception &e) {
        // Nobody awaits this task: an exception left in it would vanish with it.
        qCCritical(lcApp) << "start-up failed:" << e.what();
        failStart();
        co_return;
    }
    if (ready)
        ready(window);
}
} // namespace

extern "C" int qavAppMain(QQuickWindow *window, void (*ready)(QQuickWindow *), const char *rootUrl) {
    if (!window)
        return 1;
    AppStartup::prepareRuntime();
    runMain(window, ready, rootUrl ? QUrl(QString::fromUtf8(rootUrl)) : AppStartup::rootUrl());
    return 0;
}
