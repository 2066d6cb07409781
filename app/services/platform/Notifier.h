#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

// The operating system's desktop notifications. One notification per conversation: a newer
// message of the same conversation takes the place of the older one.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Notifier() override = default;

    // Reaches the platform facility; throws NotifierError when it is not there.
    virtual QCoro::Task<> init() = 0;
    // Throws NotifierError when the platform refuses. Conversation 0 replaces nothing.
    virtual QCoro::Task<> show(QString title, QString body, qint64 conversationId) = 0;
    // Withdraws what this notifier has shown; failures are only logged.
    virtual QCoro::Task<> clear() = 0;

signals:
    // The agent clicked the notification of this conversation.
    void activated(qint64 conversationId);
};

// Carries only the platform's error name or code, never a message text.
class NotifierError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::unique_ptr<Notifier> makePlatformNotifier(); // one definition per OS

// The application logo as a file the notification service can read (it cannot read resources);
// empty when it cannot be written.
QString notificationIconFile();
