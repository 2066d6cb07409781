/*
 * Declares the D-Bus notifier, whose private slots receive the service's click and close signals
 * by notification id.
 */
#pragma once
#include "Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

// The freedesktop.org notification service (org.freedesktop.Notifications) over D-Bus.
class FreedesktopNotifier final : public Notifier {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");

    // Defaults to the session bus and the standard service name.
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QString service = kService, QObject *parent = nullptr);

    QCoro::Task<> init() override;
    QCoro::Task<> show(QString title, QString body, qint64 conversationId) override;
    QCoro::Task<> clear() override;

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusMessage method(const QString &name) const;
    QCoro::Task<QDBusMessage> call(QDBusMessage message) const;
    void forget(uint id);

    QDBusConnection m_bus;
    QString m_service;
    // Set on the first init so the signal connections are made only once.
    bool m_signalsConnected = false;
    bool m_bodyMarkup = false;
    bool m_actions = false;
    QString m_icon;
    // Maps a conversation to its current notification id; only nonzero conversations appear here.
    QHash<qint64, uint> m_idOfConversation;
    QHash<uint, qint64> m_conversationOfId; // every notification still shown, 0 for none
};
