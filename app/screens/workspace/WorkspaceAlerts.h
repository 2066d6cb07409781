#pragma once
#include "services/CableEvent.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <chrono>
#include <optional>

class Notifications;

// Desktop alerts of the workspace: which live events the agent is alerted to, the alert itself
// when the view wants it, and the agent's click on one.
class WorkspaceAlerts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace's own")
    // Whether notificationRequested reaches the desktop; the view turns it on, tests leave it off.
    Q_PROPERTY(bool desktopAlerts READ desktopAlerts WRITE setDesktopAlerts NOTIFY desktopAlertsChanged)
public:
    explicit WorkspaceAlerts(QObject *parent = nullptr);

    // Where alerts go and clicks on them come from; the application's, known once the
    // workspace has found its services.
    void setNotifications(Notifications *notifications);

    // A live event of the bound account: alerts when the agent should hear of it.
    void onLiveEvent(const CableEvent &event);
    // Nothing more is alerted or handed on (the workspace is going away).
    void stop() { m_stopped = true; }

    bool desktopAlerts() const { return m_desktopAlerts; }
    void setDesktopAlerts(bool on);

    // The least time between two alerts of one conversation; what arrives meanwhile is held and
    // only its latest message is alerted when the time is up.
    void setSpacing(std::chrono::milliseconds spacing) { m_spacing = spacing; }
    static constexpr std::chrono::milliseconds kDefaultSpacing{5000};

    // Whether a live event is a message the agent should be alerted to: incoming, not a
    // private note, and not in the conversation already open.
    static bool isAlertable(const CableEvent &event, std::optional<qint64> openConversation);

Q_SIGNALS:
    void desktopAlertsChanged();
    // The agent clicked the desktop notification of this conversation.
    void conversationRequested(qint64 conversationId);
    // A new incoming message for which the agent wants a desktop alert.
    void notificationRequested(const QString &title, const QString &body, qint64 conversationId);

private:
    QCoro::Task<> notifyTask(QJsonObject data);
    void alertAndHold(qint64 conversationId, const QJsonObject &data);

    // Conversations alerted within the spacing, with the latest message that came meanwhile.
    QHash<qint64, std::optional<QJsonObject>> m_held;
    std::chrono::milliseconds m_spacing = kDefaultSpacing;

    QPointer<Notifications> m_notifications;
    bool m_desktopAlerts = false;
    bool m_stopped = false;
    QMetaObject::Connection m_alertConnection;
};
