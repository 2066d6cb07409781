#pragma once
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <optional>

class QWindow;

// Restores and saves the window's bounds (logical pixels) in the four window preferences: the
// position of the outer frame, title bar included, and the size of the content. Frame margins are
// unknown until the native window exists, so only the position can include them; saving and
// restoring the same two measures keeps the window from creeping by a title bar on every run.
namespace WindowState {
inline const QString kLeft = QStringLiteral("win_l");
inline const QString kTop = QStringLiteral("win_t");
inline const QString kWidth = QStringLiteral("win_w");
inline const QString kHeight = QStringLiteral("win_h");

// The bounds to restore, or nothing when width or height is missing or not above 200.
std::optional<QRectF> restoredBounds(std::optional<double> left, std::optional<double> top,
                                     std::optional<double> width, std::optional<double> height);
// Reads the stored bounds and moves the window; the host's default stays when there are none.
void restoreWindowBounds(QWindow *window);
// The frame at `bounds.topLeft()`, the content `bounds.size()`; works before the window exists.
void placeWindow(QWindow *window, const QRect &bounds);
} // namespace WindowState

// Saves the bounds after every finished move or resize. Qt reports each step of a drag, so a
// move or resize counts as finished once the bounds have been still for a short while. Only the
// bounds of the normal window are kept: those of a maximised or full-screen window are the
// screen's, and restoring them would leave "restore down" nothing to shrink to.
class WinStateSaver : public QObject {
    Q_OBJECT
public:
    explicit WinStateSaver(QWindow *window, int settleMs = 400);
    // Writes the bounds unless the window is maximised, full screen or minimised.
    void save();

private:
    QPointer<QWindow> m_window;
    QTimer m_settle;
};
