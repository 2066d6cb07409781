#pragma once
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QWebSocket;

// The simulator's ActionCable endpoint "/cable": takes the upgraded sockets and broadcasts the
// server's events to the subscribers of a pubsub token.
class CableHub : public QObject {
    Q_OBJECT
public:
    explicit CableHub(QObject *parent = nullptr);
    ~CableHub() override;

    void accept(std::unique_ptr<QWebSocket> socket);
    // Sends {"identifier": ..., "message": {"event": event, "data": data}} to every socket
    // subscribed with `pubsubToken`.
    void broadcast(const QString &pubsubToken, const QString &event, const QJsonObject &data);
    int connectionCount() const;
    // Whether a socket subscribed with this token has sent update_presence recently enough for
    // the real server to count the agent as online.
    bool isPresent(const QString &pubsubToken) const;

Q_SIGNALS:
    void presenceChanged(const QString &pubsubToken, bool present);

private:
    QList<QWebSocket *> m_sockets;
};
