#pragma once
#include "platform/Notifier.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>

// The application's desktop notifications, one facade for the whole process. Used on the UI
// thread only.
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
    static QCoro::Task<> init();
    // Initialises first when needed; a failure of the platform reaches the caller.
    static QCoro::Task<> showMessage(QString title, QString body, qint64 conversationId);
    static QCoro::Task<> showMessage(Notice notice);
    // Withdraws what was shown; never initialises.
    static QCoro::Task<> clear();

    static bool isInitialised();
    // Where clicks are reported; lives as long as the process.
    static Notifications *instance();

    // Tests: replaces the platform facility and clears the initialised flag.
    static void setNotifier(std::shared_ptr<Notifier> notifier);

signals:
    void conversationActivated(qint64 conversationId);

private:
    using QObject::QObject;
    static std::shared_ptr<Notifier> notifier();
};
