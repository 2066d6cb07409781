/*
 * Works out the first screen at start-up and whether a biometric lock covers it. boot starts
 * bootTask once. That task loads the stored servers, resolves the last-used server and account
 * through resolveDestination, and reads the biometric setting and availability. It then publishes
 * everything with one stateChanged and, when locked, starts unlockTask. A precise two-second timer
 * afterwards emits updateCheckDue and runs the configured check unless the gate is still locked.
 */
#include "EntryGate.h"
#include "base/Logging.h"
#include "services/AppServices.h"
#include "services/Storage.h"
#include "services/platform/Biometric.h"

#include <QPointer>
#include <QTimer>
#include <exception>

EntryGate::EntryGate(QObject *parent)
    : QObject(parent) {}

EntryGate::EntryGate(AppServices *services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

AppServices *EntryGate::services() {
    // A gate made from QML has no services; it looks them up on first use and keeps them.
    if (!m_services)
        m_services = AppServices::orDefault(this);
    return m_services;
}

void EntryGate::boot() {
    // Starts the coroutine without awaiting it; results reach QML only through stateChanged.
    bootTask();
}

QCoro::Task<EntryGate::Resolved> EntryGate::resolveDestination(QList<ServerConfig> servers) {
    Resolved servs{Destination::Servers, std::nullopt, {}};
    if (servers.isEmpty())
        co_return servs;
    // The stored pair is a server id and an account id; with none, the servers screen stays the
    // answer.
    const auto last = co_await Storage::getLast();
    if (!last)
        co_return servs;
    for (const ServerConfig &s : servers) {
        if (s.id != last->first)
            continue;
        for (const VozuAccount &a : s.accounts)
            if (a.id == last->second)
                co_return Resolved{Destination::Workspace, s, a};
        break; // only the first server with that id counts
    }
    co_return servs;
}

QCoro::Task<> EntryGate::bootTask() {
    // The flag is set before the first await, so a second or overlapping boot never loads twice.
    if (m_booted)
        co_return;
    m_booted = true;
    // The gate may be destroyed while a store is awaited; self then turns null and the task stops
    // before touching members.
    QPointer<EntryGate> self(this);

    QList<ServerConfig> servers;
    Resolved resolved{Destination::Servers, std::nullopt, {}};
    bool lock = false;
    try {
        servers = co_await Storage::loadServers();
        resolved = co_await resolveDestination(servers);
        const bool enabled = co_await Storage::biometricEnabled();
        // Thanks to short-circuiting, the platform is asked about biometrics only when there are
        // servers and the setting is on.
        lock = !servers.isEmpty() && enabled && co_await Biometric::available(services()->biometric());
    } catch (const std::exception &e) {
        // An unreadable store must not leave the agent on a spinner; the servers screen says more.
        qCWarning(lcGate) << "stores unreadable at start:" << e.what();
        resolved = Resolved{Destination::Servers, std::nullopt, {}};
        lock = false;
    }
    if (!self)
        co_return;
    // All results are written before one stateChanged, so QML never sees loading false beside a
    // stale destination.
    m_resolved = resolved;
    m_locked = lock;
    m_loading = false;
    Q_EMIT stateChanged();
    if (lock)
        unlock();

    // A coarse timer may fire up to 5 % early; the check is promised two seconds after start.
    QTimer::singleShot(kUpdateCheckDelayMs, Qt::PreciseTimer, this, [this] {
        // A gate still locked now skips the check for this run.
        if (m_locked)
            return;
        Q_EMIT updateCheckDue();
        // The configured check may be empty; updateCheckDue has fired either way.
        if (const auto &check = services()->config().bootUpdateCheck)
            check(this);
    });
}

void EntryGate::unlock() {
    unlockTask();
}

QCoro::Task<> EntryGate::unlockTask() {
    QPointer<EntryGate> self(this);
    const bool ok = co_await Biometric::authenticate(services()->biometric());
    // Only a successful authentication on a living, still-locked gate clears the lock; a failed
    // one leaves it locked, and unlock may be called again.
    if (ok && self && m_locked) {
        m_locked = false;
        Q_EMIT stateChanged();
    }
}
