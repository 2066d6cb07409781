#pragma once
#include "CableEvent.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class QWebSocket;

// The live channel to one account on a Chatwoot server: one ActionCable WebSocket subscribed to
// the agent's RoomChannel. Broadcasts come out as `eventArrived`; the channel reconnects by
// itself after every loss and never reports errors other than through "connected" turning false.
//
// Construction does not connect; the owner sets the connection callback and then calls connect().
class ChatwootCable : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
public:
    struct Intervals {
        // Delay before every new attempt after a loss; constant, no back-off.
        std::chrono::milliseconds reconnect{3000};
        // The server pings every 3 s, so this long without any frame means the socket is dead
        // even when the OS still thinks it is open (sleep, network change, half-open TCP).
        std::chrono::milliseconds stall{10000};
        // The server counts the agent as online for 20 s after each presence update.
        std::chrono::milliseconds presence{20000};
    };

    ChatwootCable(const QString &address, const QString &pubsubToken, qint64 accountId, qint64 userId,
                  QObject *parent = nullptr);
    ~ChatwootCable() override;

    // Told with the new value each time the subscription's confirmed state changes.
    void setOnConnectionChanged(std::function<void(bool)> callback);
    // Tests shorten the timers; takes effect for the timers started afterwards.
    void setIntervals(const Intervals &intervals);
    Intervals intervals() const { return m_intervals; }

    // Clears "closed" and opens the connection. Named after the operation the owners call; inside
    // this class, QObject's static connect must be spelled QObject::connect.
    void connect();
    // Closes for good: no further attempt, event or callback; `eventsEnded` is emitted once.
    void dispose();

    bool isConnected() const { return m_connected; }
    bool isClosed() const { return m_closed; }
    // The identifier text sent with the subscribe command and echoed by the server.
    QString identifier() const { return m_identifier; }

    // Whether the event may be taken as the account's. Conversation and message ids are numbered
    // per account, so an event that names one, or whose kind the server always stamps with its
    // account, counts only with "account_id" exactly that number; one that names an account
    // counts only when it is that one; the rest (presence without an account) is kept.
    static bool isForAccount(const CableEvent &event, qint64 accountId);

Q_SIGNALS:
    // One server broadcast, delivered to every listener in the order the frames arrived.
    void eventArrived(const CableEvent &event);
    // The event stream is over (the channel was disposed).
    void eventsEnded();
    void connectedChanged(bool connected);

private:
    void open();
    void subscribe();
    void sendPresence();
    void send(const QByteArray &json);
    void onData(const QString &text);
    void handleFrame(const QJsonObject &frame);
    void onLost();
    void scheduleReconnect();
    void setConnected(bool connected);
    void dropSocket(bool sendClose);

    const QString m_address;
    const QString m_pubsubToken;
    const qint64 m_accountId;
    const qint64 m_userId;
    const QString m_identifier;

    bool m_closed = false;
    bool m_connected = false;
    std::function<void(bool)> m_onConnectionChanged;
    Intervals m_intervals;

    QWebSocket *m_socket = nullptr;
    QTimer m_reconnectTimer;
    QTimer m_stallTimer;
    QTimer m_presenceTimer;
};
