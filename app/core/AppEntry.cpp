#include "AppEntry.h"
#include "AppStartup.h"
#include "Logging.h"
#include "QavVozuApp.h"
#include "WindowState.h"
#include "services/Notifications.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QavVozuPlugin)
Q_IMPORT_QML_PLUGIN(QavStylePlugin)

namespace {
QCoro::Task<> runMain(QQuickWindow *window, void (*ready)(QQuickWindow *)) {
    co_await AppStartup::applyStoredPreferences();
    Notifications::init(); // not awaited: a first notification initialises on its own if needed
    window->setTitle(QavVozuApp::title());
    WindowState::restoreWindowBounds(window);
    new WinStateSaver(window);
    auto *engine = new QQmlEngine(window);
    QObject::connect(engine, &QQmlEngine::quit, qApp, &QCoreApplication::quit);
    if (!AppStartup::createRoot(engine, window)) {
        QCoreApplication::exit(1);
        co_return;
    }
    if (ready)
        ready(window);
}
} // namespace

extern "C" int qavAppMain(QQuickWindow *window, void (*ready)(QQuickWindow *)) {
    if (!window)
        return 1;
    AppStartup::prepareRuntime();
    runMain(window, ready);
    return 0;
}
