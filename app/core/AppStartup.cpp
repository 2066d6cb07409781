/*
 * Sets up the process before any QML runs, loads the stored preferences into the application and
 * the theme, and builds the root view inside a given window. prepareRuntime must come first: the
 * names it sets locate the preferences store, and the style must be chosen before any control
 * loads. applyStoredPreferences awaits each stored value in turn. createRoot instantiates the root
 * component, parents it to the window and attaches the navigator.
 */
#include "AppStartup.h"
#include "Navigator.h"
#include "QavTheme.h"
#include "QavVozuApp.h"
#include "base/Logging.h"
#include "services/Storage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>
#include <exception>

void AppStartup::prepareRuntime() {
    QCoreApplication::setOrganizationName(QStringLiteral("QAV"));
    QCoreApplication::setApplicationName(QStringLiteral("QAV VOZU"));
    QQuickStyle::setStyle(QStringLiteral("QavStyle"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The translator is parented to the application object. It loads for the default locale set on
    // the line above, and it is installed only when Qt's translation files for that locale are
    // found.
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
#ifndef Q_OS_WIN
    // Windows takes the title bar, taskbar and Alt+Tab icons from the program's own icon resource,
    // drawn for each of their sizes; elsewhere only the window can tell the desktop.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/QavVozu/assets/images/qav_logo.png")));
#endif
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.qav.vozu"));
}

QUrl AppStartup::rootUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/QavVozu/core/Main.qml"));
}

QCoro::Task<> AppStartup::applyStoredPreferences() {
    QavVozuApp *app = QavVozuApp::instance();
    try {
        // The reads run in order and one failure skips the rest. If themeColor throws, vozuDark is
        // never read and keeps its default.
        app->setTextScale(co_await Storage::textScale());
        if (const auto argb = co_await Storage::themeColor()) {
            // A stored colour that matches no palette leaves the current palette in place.
            if (const auto palette = paletteByPrimary(*argb))
                QavTheme::instance()->setPalette(*palette);
        }
        app->setVozuDark(co_await Storage::vozuDark());
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "preferences unreadable, using defaults:" << e.what();
    }
}

QQuickItem *AppStartup::createRoot(QQmlEngine *engine, QQuickWindow *window, const QUrl &url) {
    // Lets lists build what lies just outside the view between frames instead of all at once.
    if (!engine->incubationController())
        engine->setIncubationController(window->incubationController());
    QQmlComponent component(engine, url);
    QObject *object = component.create();
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        qCCritical(lcApp).noquote() << "root view failed:" << component.errorString();
        // The created object may be a non-item, or null; either way nothing outlives the failed
        // start.
        delete object;
        return nullptr;
    }
    // The parent item puts the root in the scene, and the QObject parent ties its lifetime to the
    // window.
    root->setParentItem(window->contentItem());
    root->setParent(window);
    Navigator::instance()->attachWindow(window);
    return root;
}
