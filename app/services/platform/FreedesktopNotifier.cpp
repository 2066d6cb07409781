/*
 * Shows desktop notifications through the org.freedesktop.Notifications D-Bus interface and maps
 * each notification id to its conversation. init connects the service's click and close signals
 * once and asks for capabilities. Those capabilities decide whether show escapes bodies, and init
 * also sets the icon sent with each notification. show, the close signal and clear keep two hashes
 * in step: one maps a conversation to its live id, the other maps every live id to its
 * conversation.
 */
#include "FreedesktopNotifier.h"
#include "base/Logging.h"

#include <QCoroSignal>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// Sent as the application name argument of every Notify call.
const QString kAppName = QStringLiteral("QAV VOZU");
// Each call gives up after five seconds and then yields an error reply.
constexpr int kCallTimeoutMs = 5000;

// A reply can be in before the watcher's signal is delivered; awaiting the signal then would
// wait for one that was already sent.
QCoro::Task<> finished(QDBusPendingCallWatcher &watcher) {
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
}
} // namespace

// The bus and service are parameters, so a different connection or service name can be used.
FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QString service, QObject *parent)
    : Notifier(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service)) {}

QDBusMessage FreedesktopNotifier::method(const QString &name) const {
    return QDBusMessage::createMethodCall(m_service, kPath, kInterface, name);
}

// Never throws on a failed call: timeouts and D-Bus errors come back as an error message, which
// every caller checks by its type.
QCoro::Task<QDBusMessage> FreedesktopNotifier::call(QDBusMessage message) const {
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, kCallTimeoutMs));
    co_await finished(watcher);
    co_return watcher.reply();
}

QCoro::Task<> FreedesktopNotifier::init() {
    if (!m_bus.isConnected()) {
        qCWarning(lcApp) << "notifications unavailable: no D-Bus session";
        throw NotifierError("no D-Bus session bus");
    }
    // The flag keeps a repeated init from connecting the slots a second time, which would deliver
    // each signal twice.
    if (!m_signalsConnected) {
        // Connected before the first notification so that no click or close can be missed.
        m_signalsConnected = true;
        m_bus.connect(m_service, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(m_service, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onClosed(uint, uint)));
    }
    // The object can be destroyed while the call is pending; after the await, members are touched
    // only if self still points to it.
    QPointer<FreedesktopNotifier> self(this);
    const QDBusMessage reply = co_await call(method(QStringLiteral("GetCapabilities")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcApp) << "notifications unavailable:" << reply.errorName();
        throw NotifierError(reply.errorName().toStdString());
    }
    if (!self)
        co_return;
    const QStringList capabilities = reply.arguments().constFirst().toStringList();
    // Escaping in show depends on this flag, so until init succeeds, bodies are sent unescaped.
    m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
    m_actions = capabilities.contains(QStringLiteral("actions"));
    if (const QString icon = notificationIconFile(); !icon.isEmpty())
        m_icon = QUrl::fromLocalFile(icon).toString(); // servers read icons as file:// URIs
}

QCoro::Task<> FreedesktopNotifier::show(QString title, QString body, qint64 conversationId) {
    // A conversation that already has a notification passes its id so the server replaces it; 0
    // asks for a new one. Conversation 0 never replaces anything.
    const uint replaces = conversationId != 0 ? m_idOfConversation.value(conversationId, 0) : 0;

    QStringList actions;
    if (conversationId != 0) {
        // The default action is what a click on the bubble itself invokes.
        actions << kDefaultAction << tr("Abrir conversa");
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    if (const QString entry = QGuiApplication::desktopFileName(); !entry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), entry);

    QDBusMessage message = method(QStringLiteral("Notify"));
    // Servers that render markup would read "<" and "&" in a customer's text as tags.
    const QString shownBody = m_bodyMarkup ? body.toHtmlEscaped() : body;
    QVariantList arguments;
    // Notify takes the app name, replaced id, icon, summary, body, actions, hints and a timeout;
    // -1 leaves the timeout to the server.
    arguments << kAppName << QVariant::fromValue(replaces) << m_icon << title << shownBody << actions << hints
              << QVariant::fromValue(-1);
    message.setArguments(arguments);

    QPointer<FreedesktopNotifier> self(this);
    const QDBusMessage reply = co_await call(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcApp) << "notification not shown:" << reply.errorName();
        throw NotifierError(reply.errorName().toStdString());
    }
    if (!self)
        co_return;
    const uint id = reply.arguments().constFirst().toUInt();
    // When the server answers with a different id, the old id no longer names a notification.
    // Example: conversation 42 is shown as 7; the next show sends replaces 7, gets 9 back, drops 7
    // and maps 9 to 42.
    if (replaces != 0 && replaces != id)
        m_conversationOfId.remove(replaces);
    // Notifications without a conversation are recorded too, with 0, so clear can still withdraw
    // them.
    m_conversationOfId.insert(id, conversationId);
    if (conversationId != 0)
        m_idOfConversation.insert(conversationId, id);
}

QCoro::Task<> FreedesktopNotifier::clear() {
    const QList<uint> ids = m_conversationOfId.keys();
    // Both maps are emptied before any await, so close signals that arrive meanwhile find nothing
    // to forget.
    m_conversationOfId.clear();
    m_idOfConversation.clear();
    if (ids.isEmpty() || !m_bus.isConnected())
        co_return;
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> pending;
    for (const uint id : ids) {
        QDBusMessage message = method(QStringLiteral("CloseNotification"));
        QVariantList arguments;
        arguments << QVariant::fromValue(id);
        message.setArguments(arguments);
        // All calls are sent before any is awaited, so they are in flight together; the vector
        // owns the watchers until the coroutine ends.
        pending.push_back(
            std::make_unique<QDBusPendingCallWatcher>(m_bus.asyncCall(message, kCallTimeoutMs)));
    }
    for (const auto &watcher : pending) {
        co_await finished(*watcher);
        if (watcher->isError())
            qCWarning(lcApp) << "notification not withdrawn:" << watcher->error().name();
    }
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &actionKey) {
    // The signal reaches every client of the service; only our own notifications count.
    const auto it = m_conversationOfId.constFind(id);
    // Only a click on the bubble itself, on a notification that has a conversation, opens that
    // conversation.
    if (it == m_conversationOfId.cend() || actionKey != kDefaultAction || it.value() == 0)
        return;
    emit activated(it.value());
}

void FreedesktopNotifier::onClosed(uint id, uint) {
    forget(id);
}

// The reverse entry goes only if it still names this id. After a replacement returned a new id,
// closing the old one must not unlink the conversation from the newer notification.
void FreedesktopNotifier::forget(uint id) {
    const auto it = m_conversationOfId.constFind(id);
    if (it == m_conversationOfId.cend())
        return;
    if (it.value() != 0 && m_idOfConversation.value(it.value()) == id)
        m_idOfConversation.remove(it.value());
    m_conversationOfId.erase(it);
}
