/*
 * Restores the window's bounds from the four stored preferences and saves them back once the
 * window stops moving. restoreWindowBounds reads each value through readReal, lets restoredBounds
 * reject a missing or too small size, then has placeWindow resize the window before positioning
 * its frame. WinStateSaver restarts a single-shot timer on every x, y, width or height change, so
 * save runs only after the bounds have been still for settleMs. A switch to a maximised,
 * full-screen or minimised state stops a pending save, and save checks the state again before
 * writing.
 */
#include "WindowState.h"
#include "base/Logging.h"
#include "services/Storage.h"
#include "services/StoreError.h"

#include <QWindow>

namespace {
// A missing key and a stored value that does not convert to a number both read as nullopt, so a
// bad entry counts as absent, not as 0.
std::optional<double> readReal(QSettings &prefs, const QString &key) {
    if (!prefs.contains(key))
        return std::nullopt;
    bool ok = false;
    const double v = prefs.value(key).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
} // namespace

std::optional<QRectF> WindowState::restoredBounds(std::optional<double> left, std::optional<double> top,
                                                  std::optional<double> width, std::optional<double> height) {
    if (!width || !height)
        return std::nullopt;
    // Written as "not above 200" so that NaN fails too, since NaN > 200 is false. A width of 200
    // is rejected and 201 is kept.
    if (!(*width > 200) || !(*height > 200))
        return std::nullopt;
    // Only width and height are required: with width 800 and height 600 stored and no position,
    // the result is (100, 100, 800, 600).
    return QRectF(left.value_or(100), top.value_or(100), *width, *height);
}

void WindowState::restoreWindowBounds(QWindow *window) {
    const auto prefs = Storage::preferences();
    const std::optional<QRectF> bounds = restoredBounds(readReal(*prefs, kLeft), readReal(*prefs, kTop),
                                                        readReal(*prefs, kWidth), readReal(*prefs, kHeight));
    // With no usable bounds the window is left untouched.
    if (bounds)
        placeWindow(window, bounds->toRect());
}

void WindowState::placeWindow(QWindow *window, const QRect &bounds) {
    // resize() makes the position count without the frame again, so it goes first.
    window->resize(bounds.size());
    window->setFramePosition(bounds.topLeft());
}

namespace {
// True only when none of the maximised, full-screen or minimised flags is set; other flags such as
// active do not matter.
bool isNormal(Qt::WindowStates states) {
    return !(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}
} // namespace

WinStateSaver::WinStateSaver(QWindow *window, int settleMs)
    : QObject(window)
    , m_window(window) {
    // Each change restarts this one timer, so a drag made of many steps ends in a single save,
    // settleMs after its last step.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &WinStateSaver::save);
    // QTimer::start on a running timer restarts its interval.
    const auto restart = [this] { m_settle.start(); };
    connect(window, &QWindow::xChanged, this, restart);
    connect(window, &QWindow::yChanged, this, restart);
    connect(window, &QWindow::widthChanged, this, restart);
    connect(window, &QWindow::heightChanged, this, restart);
    // The steps that led into the new state belong to it, not to the normal bounds.
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        // Dropping the pending save here keeps the steps of a maximise animation from being stored
        // as the normal bounds.
        if (!isNormal(state))
            m_settle.stop();
    });
}

void WinStateSaver::save() {
    // m_window is a QPointer, so it is null once the window has been destroyed.
    if (!m_window || !isNormal(m_window->windowStates()))
        return;
    // The frame's position and the content's size: the same pair that placeWindow restores.
    const QPoint frame = m_window->framePosition();
    const QSize size = m_window->size();
    try {
        Storage::writePreference(WindowState::kLeft, double(frame.x()));
        Storage::writePreference(WindowState::kTop, double(frame.y()));
        Storage::writePreference(WindowState::kWidth, double(size.width()));
        Storage::writePreference(WindowState::kHeight, double(size.height()));
    } catch (const StoreError &e) {
        qCWarning(lcApp) << "window bounds not saved:" << e.what();
    }
}
