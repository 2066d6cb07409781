/*
 * Turns live cable events into desktop alerts, throttled per conversation. onLiveEvent filters
 * with isAlertable; alertAndHold alerts at once and holds the conversation for the spacing,
 * keeping only the latest message that arrives meanwhile for one follow-up alert. notifyTask reads
 * the stored preference and emits notificationRequested, which reaches Notifications through
 * showAlert only while desktopAlerts is on. stop() silences every stage, including timers and
 * preference reads already under way.
 */
#include "WorkspaceAlerts.h"
#include "core/OpenConversation.h"
#include "services/Notifications.h"
#include "services/Storage.h"

#include <QLoggingCategory>
#include <QTimer>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcAlerts, "qav.screens.workspace.alerts")

QCoro::Task<> showAlert(QPointer<Notifications> notifications, QString title, QString body,
                        qint64 conversationId) {
    // The notifications service may be unset or already destroyed; the alert is then dropped. A
    // failure of showMessage is logged and not rethrown, because nothing awaits this task.
    if (!notifications)
        co_return;
    try {
        co_await notifications->showMessage(std::move(title), std::move(body), conversationId);
    } catch (const std::exception &e) {
        qCInfo(lcAlerts) << "desktop alert not shown:" << e.what();
    }
}
} // namespace

WorkspaceAlerts::WorkspaceAlerts(QObject *parent)
    : QObject(parent) {}

void WorkspaceAlerts::setNotifications(Notifications *notifications) {
    // All of the old service's connections to this object are cut, so clicks from a replaced
    // service no longer arrive.
    if (m_notifications)
        m_notifications->disconnect(this);
    m_notifications = notifications;
    if (!notifications)
        return;
    // A click on one of our notifications: the agent wants that conversation in front.
    QObject::connect(notifications, &Notifications::conversationActivated, this, [this](qint64 id) {
        // Ids of 0 or less are ignored.
        if (!m_stopped && id > 0)
            Q_EMIT conversationRequested(id);
    });
}

void WorkspaceAlerts::onLiveEvent(const CableEvent &event) {
    if (m_stopped || !isAlertable(event, OpenConversation::id()))
        return;
    // A customer sending fifty messages in a row gets one alert now and one for the latest
    // later, not fifty sounds and fifty reads of the preferences.
    const qint64 conversationId = Notifications::noticeFor(event.data).conversationId;
    // While a conversation is held, each new message only replaces the held data: three messages
    // within the spacing give one later alert, for the third.
    const auto held = m_held.find(conversationId);
    if (held != m_held.end())
        *held = event.data;
    else
        alertAndHold(conversationId, event.data);
}

void WorkspaceAlerts::alertAndHold(qint64 conversationId, const QJsonObject &data) {
    notifyTask(data);
    // nullopt means "alerted, nothing new yet"; if nothing arrives before the timer, it takes
    // nullopt and the hold simply ends.
    m_held.insert(conversationId, std::nullopt);
    // With this object as the context, the timer's function is not called once the object is
    // destroyed.
    QTimer::singleShot(m_spacing, this, [this, conversationId] {
        const std::optional<QJsonObject> latest = m_held.take(conversationId);
        // Opened meanwhile: the agent is reading it already.
        if (!latest || m_stopped || OpenConversation::id() == conversationId)
            return;
        // The follow-up starts a hold of its own, so a steady stream of messages gives one alert
        // per spacing.
        alertAndHold(conversationId, *latest);
    });
}

bool WorkspaceAlerts::isAlertable(const CableEvent &event, std::optional<qint64> openConversation) {
    if (event.event != QLatin1String("message.created"))
        return false;
    const QJsonValue type = event.data.value(QLatin1String("message_type"));
    // The message type may come as the number 0 or as the string "incoming".
    const bool incoming = (type.isDouble() && type.toDouble() == 0) ||
                          (type.isString() && type.toString() == QLatin1String("incoming"));
    if (!incoming || event.data.value(QLatin1String("private")).toBool(false))
        return false;
    // The same id the notification would carry, so what is suppressed is what would be shown.
    const qint64 conv = Notifications::noticeFor(event.data).conversationId;
    // A conversation id of 0, or no open conversation, never suppresses an alert.
    return !(openConversation && conv != 0 && conv == *openConversation);
}

QCoro::Task<> WorkspaceAlerts::notifyTask(QJsonObject data) {
    QPointer<WorkspaceAlerts> self(this);
    bool enabled = false;
    try {
        // The preference is read at every alert; when it cannot be read, the failure is logged and
        // no alert is sent.
        enabled = co_await Storage::notificationsEnabled();
    } catch (const std::exception &e) {
        qCInfo(lcAlerts) << "notification preference unreadable:" << e.what();
        co_return;
    }
    // The object may have been destroyed, or stopped, while the preference was read.
    if (!self || !enabled || m_stopped)
        co_return;
    const Notifications::Notice n = Notifications::noticeFor(data);
    Q_EMIT notificationRequested(n.title, n.body, n.conversationId);
}

void WorkspaceAlerts::setDesktopAlerts(bool on) {
    if (m_desktopAlerts == on)
        return;
    m_desktopAlerts = on;
    // The previous connection is cut first so that turning the switch on twice cannot connect
    // twice; turning it off leaves the signal with no desktop listener.
    QObject::disconnect(m_alertConnection);
    if (on) {
        m_alertConnection = QObject::connect(this, &WorkspaceAlerts::notificationRequested, this,
                                             [this](const QString &title, const QString &body, qint64 id) {
                                                 showAlert(m_notifications, title, body, id);
                                             });
    }
    Q_EMIT desktopAlertsChanged();
}
