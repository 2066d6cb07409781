#include "HostWindow.h"

#include <QColor>
#include <QQuickWindow>
#include <QTimer>

#ifdef Q_OS_WIN
#include "win/WinHost.h"
#endif

void HostWindow::preparePlatform() {
#ifdef Q_OS_WIN
    WinHost::attachConsole();
#endif
}

void HostWindow::setUp(QQuickWindow &window) {
    window.setTitle(QStringLiteral("QAV VOZU"));
    // The origin is the outer frame's: a client area at (10, 10) would put the title bar above the
    // screen. resize() makes the position count without the frame again, so it goes first.
    window.resize(1280, 720);
    window.setFramePosition(QPoint(10, 10));
    window.setColor(QColor::fromRgba(0xFFFAF9FE));
#ifdef Q_OS_WIN
    WinHost::followFrameTheme(window);
#endif
}

void HostWindow::showAtFirstFrame(QQuickWindow *window) {
    // A Qt window draws only once shown, so it is shown fully transparent and made opaque when
    // its first frame has been presented (where the platform has no window opacity, the frame
    // simply follows at once).
    window->setOpacity(0.0);
    auto *revealed = new bool(false);
    const auto reveal = [window, revealed] {
        if (*revealed)
            return;
        *revealed = true;
        window->setOpacity(1.0);
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, reveal, Qt::SingleShotConnection);
    // Should no frame ever be reported (a lost GPU context), the window must not stay invisible.
    QTimer::singleShot(1500, window, reveal);
    QObject::connect(window, &QObject::destroyed, [revealed] { delete revealed; });
    window->show();
}
