#pragma once
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <optional>

class QWindow;

// Restores and saves the window's bounds (logical pixels) in the four window preferences.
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
} // namespace WindowState

// Saves the bounds after every finished move or resize. Qt reports each step of a drag, so a
// move or resize counts as finished once the bounds have been still for a short while.
class WinStateSaver : public QObject {
    Q_OBJECT
public:
    explicit WinStateSaver(QWindow *window, int settleMs = 400);
    void save();

private:
    QPointer<QWindow> m_window;
    QTimer m_settle;
};
