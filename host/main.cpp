// morvik: owns the process, the application object, the top-level window and the event loop,
// and hands the window to the application library.
#include "HostWindow.h"
#include "core/AppEntry.h"

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char *argv[]) {
    HostWindow::preparePlatform();
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    HostWindow::setUp(window);
    if (qavAppMain(&window, &HostWindow::showAtFirstFrame, nullptr) != 0)
        return 1;
    // A start that fails once the loop runs ends it with 1.
    return QGuiApplication::exec();
}
