/*
 * Wraps one shared Notifier, made for the platform on first use when none is given, and forwards
 * its activated signal as conversationActivated. init succeeds at most once per object;
 * showMessage initialises on demand, while clear uses the notifier as it is.
 */
#include "Notifications.h"
#include "base/Logging.h"
#include "models/JsonRead.h"

#include <QJsonValue>
#include <QPointer>
#include <exception>

Notifications::Notifications(std::shared_ptr<Notifier> notifier, QObject *parent)
    : QObject(parent) {
    // The signal is connected wherever the notifier comes from, here or in notifier(), so its
    // activations reach conversationActivated either way.
    if (notifier) {
        m_notifier = std::move(notifier);
        connect(m_notifier.get(), &Notifier::activated, this, &Notifications::conversationActivated);
    }
}

std::shared_ptr<Notifier> Notifications::notifier() {
    if (!m_notifier) {
        m_notifier = makePlatformNotifier();
        connect(m_notifier.get(), &Notifier::activated, this, &Notifications::conversationActivated);
    }
    return m_notifier;
}

Notifications::Notice Notifications::noticeFor(const QJsonObject &message) {
    Notice notice;
    notice.title =
        message.value(QStringLiteral("sender")).toObject().value(QStringLiteral("name")).toString();
    if (notice.title.trimmed().isEmpty())
        notice.title = tr("Nova mensagem");
    notice.body = message.value(QStringLiteral("content")).toString();
    if (notice.body.trimmed().isEmpty())
        notice.body = tr("📎 Anexo"); // a message without text carries an attachment
    // A missing or null conversation_id falls back to the id inside the nested conversation
    // object.
    QJsonValue conversation = message.value(QStringLiteral("conversation_id"));
    if (conversation.isUndefined() || conversation.isNull())
        conversation = message.value(QStringLiteral("conversation")).toObject().value(QStringLiteral("id"));
    notice.conversationId = json::intOrText(conversation);
    return notice;
}

QCoro::Task<> Notifications::init() {
    if (m_initialised)
        co_return;
    // The object may be destroyed while the await is suspended; the guard keeps the flag write
    // from touching it then, and a failure leaves the flag false so the next call tries again.
    QPointer<Notifications> self(this);
    const auto n = notifier(); // kept alive across the await
    try {
        co_await n->init();
        if (self)
            m_initialised = true;
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "notifications not initialised:" << e.what();
    }
}

QCoro::Task<> Notifications::showMessage(QString title, QString body, qint64 conversationId) {
    if (!m_initialised)
        co_await init();
    const auto n = notifier();
    co_await n->show(std::move(title), std::move(body), conversationId);
}

QCoro::Task<> Notifications::showMessage(Notice notice) {
    co_await showMessage(std::move(notice.title), std::move(notice.body), notice.conversationId);
}

QCoro::Task<> Notifications::clear() {
    const auto n = notifier();
    co_await n->clear();
}
