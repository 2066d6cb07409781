/*
 * Runs an action once per burst of triggers. A delay timer, restarted by every trigger, fires
 * after the last one, while a ceiling timer, started by the first trigger, limits how long a
 * steady stream can put the run off. Whichever timer fires first calls flush, which stops both
 * before running the action.
 */
#include "Debounce.h"

#include <utility>

Debounce::Debounce(std::function<void()> action, std::chrono::milliseconds delay,
                   std::chrono::milliseconds ceiling, QObject *parent)
    : QObject(parent)
    , m_action(std::move(action)) {
    m_delay.setSingleShot(true);
    m_ceiling.setSingleShot(true);
    setIntervals(delay, ceiling);
    QObject::connect(&m_delay, &QTimer::timeout, this, &Debounce::flush);
    QObject::connect(&m_ceiling, &QTimer::timeout, this, &Debounce::flush);
}

void Debounce::trigger() {
    m_delay.start(); // restarts: one run after the last trigger of a burst
    if (!m_ceiling.isActive())
        m_ceiling.start();
}

void Debounce::cancel() {
    m_delay.stop();
    m_ceiling.stop();
}

void Debounce::flush() {
    // Both timers stop first, so a trigger made by the action itself starts a fresh burst.
    cancel();
    m_action();
}

void Debounce::setIntervals(std::chrono::milliseconds delay, std::chrono::milliseconds ceiling) {
    m_delay.setInterval(delay);
    m_ceiling.setInterval(ceiling);
}
