#pragma once
#include "models/ServerConfig.h"
#include "services/AppServices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <optional>

// Decides the first screen (the last account's workspace, or the servers screen) and, when the
// agent asked for it, holds it behind the biometric unlock.
class EntryGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(Destination destination READ destination NOTIFY stateChanged)
    Q_PROPERTY(QString serverId READ serverId NOTIFY stateChanged)
    Q_PROPERTY(QString serverHost READ serverHost NOTIFY stateChanged)
    // A double for QML, which has no 64-bit integer type; account ids stay far below 2^53.
    Q_PROPERTY(double accountId READ accountIdValue NOTIFY stateChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY stateChanged)
public:
    enum class Destination { None, Servers, Workspace };
    Q_ENUM(Destination)

    struct Resolved {
        Destination destination = Destination::Servers;
        std::optional<ServerConfig> server;
        VozuAccount account;
    };

    explicit EntryGate(QObject *parent = nullptr); // made by QML: the engine's services
    explicit EntryGate(AppServices *services, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool locked() const { return m_locked; }
    Destination destination() const { return m_resolved.destination; }
    QString serverId() const { return m_resolved.server ? m_resolved.server->id : QString(); }
    QString serverHost() const { return m_resolved.server ? m_resolved.server->host() : QString(); }
    qint64 accountId() const { return m_resolved.account.id; }
    double accountIdValue() const { return double(m_resolved.account.id); }
    QString accountName() const { return m_resolved.account.name; }
    const Resolved &resolved() const { return m_resolved; }

    // Started by the view when the gate is first shown.
    Q_INVOKABLE void boot();
    QCoro::Task<> bootTask();
    Q_INVOKABLE void unlock();
    QCoro::Task<> unlockTask();

    static QCoro::Task<Resolved> resolveDestination(QList<ServerConfig> servers);

    // Two seconds after boot, when the gate is still shown and unlocked, the services' update
    // check runs.
    static constexpr int kUpdateCheckDelayMs = 2000;

Q_SIGNALS:
    void stateChanged();
    void updateCheckDue();

private:
    AppServices *services();

    QPointer<AppServices> m_services;
    bool m_loading = true;
    bool m_locked = false;
    bool m_booted = false;
    Resolved m_resolved{Destination::None, std::nullopt, {}};
};
