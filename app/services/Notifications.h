#pragma once
#include "platform/Notifier.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>

// The application's desktop notifications over one platform notifier. Used on the UI thread only.
class Notifications : public QObject {
    Q_OBJECT
public:
    // What one incoming message announces.
    struct Notice {
        QString title;
        QString body;
        qint64 conversationId = 0;
    };

    // The notice for a message as the live channel delivers it (its data map).
    static Notice noticeFor(const QJsonObject &message);

    // Safe to call again; a failure is logged and leaves the next call to try again.
    QCoro::Task<> init();
    // Initialises first when needed; a failure of the platform reaches the caller.
    QCoro::Task<> showMessage(QString title, QString body, qint64 conversationId);
    QCoro::Task<> showMessage(Notice notice);
    // Withdraws what was shown; never initialises.
    QCoro::Task<> clear();

    bool isInitialised() const { return m_initialised; }

    // Over `notifier`; null stands for the platform's, made at first use.
    explicit Notifications(std::shared_ptr<Notifier> notifier = nullptr, QObject *parent = nullptr);

signals:
    void conversationActivated(qint64 conversationId);

private:
    std::shared_ptr<Notifier> notifier();

    std::shared_ptr<Notifier> m_notifier;
    bool m_initialised = false;
};
