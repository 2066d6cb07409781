#pragma once
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Screens reloading after live events wait this long after the last of a burst, and however
// steadily events keep coming, show nothing staler than the ceiling.
namespace liveReload {
constexpr std::chrono::milliseconds kDelay{500};
constexpr std::chrono::milliseconds kCeiling{3000};
} // namespace liveReload

// One action for a burst of triggers: it runs `delay` after the last trigger, and at the latest
// `ceiling` after the first, so a steady stream of events still gets it now and then.
class Debounce : public QObject {
public:
    Debounce(std::function<void()> action, std::chrono::milliseconds delay, std::chrono::milliseconds ceiling,
             QObject *parent = nullptr);

    void trigger();
    // Drops a pending run (the action ran some other way, or its owner is going away).
    void cancel();
    // Runs a pending action now.
    void flush();
    void setIntervals(std::chrono::milliseconds delay, std::chrono::milliseconds ceiling);

private:
    std::function<void()> m_action;
    QTimer m_delay;
    QTimer m_ceiling;
};
