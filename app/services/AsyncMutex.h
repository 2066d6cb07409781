#pragma once
#include <coroutine>
#include <deque>

// Serialises coroutines on the event-loop thread: read-modify-write sequences that await the
// store in between must not interleave, or one of two quick updates would be lost.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex *m)
            : m_mutex(m) {}
        Guard(Guard &&o) noexcept
            : m_mutex(o.m_mutex) {
            o.m_mutex = nullptr;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard() {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        AsyncMutex *m_mutex;
    };

    struct Awaiter {
        AsyncMutex *mutex;
        bool await_ready() const noexcept {
            if (mutex->m_locked)
                return false;
            mutex->m_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { mutex->m_waiters.push_back(h); }
        Guard await_resume() const noexcept { return Guard(mutex); }
    };

    // co_await mutex.lock() gives a Guard that releases the lock when it goes out of scope.
    Awaiter lock() { return Awaiter{this}; }
    bool isLocked() const { return m_locked; }

private:
    void unlock() {
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        // Ownership passes straight to the next waiter, first come first served.
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        next.resume();
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
