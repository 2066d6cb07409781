#pragma once
#include "models/ServersModel.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

class RequestRunner;

// The stored servers with their accounts: where the agent adds a server, removes one, or opens
// an account's workspace. The view opens the add-server screen, the removal dialog and the
// workspace when asked by the signals below.
class ServersScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ServersModel *servers READ servers CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit ServersScreen(QObject *parent = nullptr);

    ServersModel *servers() const { return m_servers; }
    bool loading() const { return m_loading; }

    // Reads the stored servers; on first show, pull-to-refresh, after an add and a removal.
    Q_INVOKABLE void load();
    QCoro::Task<> loadTask();

    Q_INVOKABLE void addServer();
    // The add-server screen's answer: only a saved server reloads the list.
    Q_INVOKABLE void addServerAnswered(bool saved);

    // Asks for the confirmation; the view answers with removeConfirmed.
    Q_INVOKABLE void removeServer(const QString &serverId);
    Q_INVOKABLE void removeConfirmed(const QString &serverId);
    QCoro::Task<> removeTask(QString serverId);

    // Remembers the account as the last selection, then asks for its workspace.
    Q_INVOKABLE void openAccount(const QString &serverId, qint64 accountId);
    QCoro::Task<> openAccountTask(QString serverId, qint64 accountId);

Q_SIGNALS:
    void loadingChanged();
    void addServerRequested();
    void removeRequested(const QString &serverId, const QString &host);
    void workspaceRequested(const QString &serverId, qint64 accountId, const QString &serverHost,
                            const QString &accountName);

private:
    ServersModel *m_servers;
    RequestRunner *m_requests;
    bool m_loading = true;
    bool m_suggestionOffered = false;
};
