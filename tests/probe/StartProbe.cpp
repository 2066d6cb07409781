// Starts the application library the way morvik does, but with the root view named on the command
// line, and reports the window once the application calls it ready:
//   qav-start-probe <root view URL>
// Prints "ready", "icon <w>x<h>" (the window icon drawn at 32 x 32, "0x0" when there is none)
// and "desktop-file <name>", then ends with 0. Otherwise it ends with the host's exit code.
#include "HostWindow.h"
#include "core/AppEntry.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {
void reportReady(QQuickWindow *window) {
    HostWindow::showAtFirstFrame(window);
    const QPixmap icon = window->icon().pixmap(QSize(32, 32));
    std::printf("ready\nicon %dx%d\ndesktop-file %s\n", icon.width(), icon.height(),
                QGuiApplication::desktopFileName().toUtf8().constData());
    std::fflush(stdout);
    // Called during start-up, possibly before the event loop runs.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
} // namespace

int main(int argc, char *argv[]) {
    HostWindow::preparePlatform();
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qav-start-probe <root view URL>\n");
        return 2;
    }
    QQuickWindow window;
    HostWindow::setUp(window);
    if (qavAppMain(&window, &reportReady, argv[1]) != 0)
        return 1;
    return QGuiApplication::exec();
}
