#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class BiometricBackend;
class EntryGate;
class Notifications;
class Notifier;
class QQmlEngine;

// What the application's parts reach outside themselves through: the platform's notifications,
// biometrics and file opener, the clock, and the waits. The entry function makes one for the
// application; tests and tools make their own, with fakes where they need them. Objects made by
// QML find the one installed on their engine.
class AppServices : public QObject {
    Q_OBJECT
public:
    struct Config {
        std::shared_ptr<Notifier> notifier;                 // null: the platform's
        std::shared_ptr<BiometricBackend> biometric;        // null: the platform's
        QString openerProgram = QStringLiteral("xdg-open"); // opens files on Linux desktops
        std::function<QDateTime()> clock;                   // empty: the system clock
        double timeoutScale = 1.0;                          // multiplies every network time-out
        qint64 maxDownloadBytes = QAV_MAX_DOWNLOAD_BYTES;   // largest attachment saved or opened
        bool maximiseWorkspace = true; // off where the window must keep the size it was given
        std::function<void(EntryGate *)> bootUpdateCheck; // runs when the gate has stayed up
        // A server to offer while none is stored: the demo server that the run command starts
        // beside the app. Given for this run only, never stored by the build.
        QString suggestedServerUrl;
        QString suggestedServerToken;
    };

    // The environment variables that carry the suggested server; the entry function reads them
    // once and removes them, so that no program the app starts inherits the token.
    static constexpr const char *kSuggestedUrlVariable = "QAV_SUGGEST_SERVER_URL";
    static constexpr const char *kSuggestedTokenVariable = "QAV_SUGGEST_SERVER_TOKEN";
    static void takeSuggestedServer(Config &config);

    explicit AppServices(QObject *parent = nullptr);
    explicit AppServices(Config config, QObject *parent = nullptr);
    ~AppServices() override;

    const Config &config() const { return m_config; }
    QDateTime now() const { return m_config.clock ? m_config.clock() : QDateTime::currentDateTime(); }
    Notifications *notifications();
    std::shared_ptr<BiometricBackend> biometric();

    // Makes these the services of everything `engine` creates.
    void install(QQmlEngine *engine);
    // The services of the engine that made `object`, else of its nearest ancestor that has
    // them; null when there are none.
    static AppServices *of(const QObject *object);
    // As of(), but an object outside any engine gets defaults of its own, owned by `object`.
    static AppServices *orDefault(QObject *object);

private:
    Config m_config;
    Notifications *m_notifications = nullptr;
};
