#pragma once
#include "core/RequestRunner.h"
#include "models/ProfileResult.h"
#include "models/ServerConfig.h"
#include "models/VozuAccountsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <optional>

class AppServices;

// Connects a new server: validates the typed address and token against the server's profile,
// shows who the agent is and which accounts the token reaches, and stores the server on request.
class AddServerScreen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profileChanged)
    Q_PROPERTY(VozuAccountsModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(QString saveText READ saveText NOTIFY profileChanged)
    Q_PROPERTY(QString addressHint READ addressHint CONSTANT)
    // The typed address is plain http to another machine: validating asks first.
    Q_PROPERTY(bool unencrypted READ unencrypted NOTIFY addressChanged)
    Q_PROPERTY(QString unencryptedQuestion READ unencryptedQuestion CONSTANT)
public:
    explicit AddServerScreen(QObject *parent = nullptr);

    QString address() const { return m_address; }
    void setAddress(const QString &text);
    QString token() const { return m_token; }
    void setToken(const QString &text);
    bool busy() const { return m_requests->isBusy(kValidate); }
    QString error() const { return m_error; }
    bool hasProfile() const { return m_profile.has_value(); }
    QString profileName() const { return m_profile ? m_profile->name : QString(); }
    VozuAccountsModel *accounts() const { return m_accounts; }
    QString saveText() const;
    static QString addressHint();
    static QString defaultAddress();
    bool unencrypted() const;
    static QString unencryptedQuestion();

    // Fills address and token with the services' suggested server, if there is one and nothing
    // has been typed yet.
    void offerSuggestion(const AppServices *services);
    void classBegin() override {}
    void componentComplete() override;

    // Validating and saving an unencrypted address the agent has not agreed to yet asks first
    // (unencryptedConfirmationNeeded); confirmUnencrypted() agrees and goes on with that step.
    Q_INVOKABLE void validate();
    Q_INVOKABLE void confirmUnencrypted();
    QCoro::Task<> validateTask();
    Q_INVOKABLE void save();
    QCoro::Task<> saveTask();

Q_SIGNALS:
    void addressChanged();
    void tokenChanged();
    void busyChanged();
    void errorChanged();
    void profileChanged();
    // The server is stored; the view closes with the answer "saved".
    void saved();
    void unencryptedConfirmationNeeded();

private:
    static inline const QString kValidate = QStringLiteral("validate");
    static inline const QString kSave = QStringLiteral("save");

    enum class Step { Validate, Save };
    bool agreedToAddress(Step step);
    void setError(const QString &text);
    void setProfile(std::optional<ProfileResult> profile);

    QString m_address;
    QString m_token;
    // The unencrypted address the agent agreed to; asked again only for another one.
    QString m_agreedUnencrypted;
    Step m_askedFor = Step::Validate;
    static QCoro::Task<> storeTask(ServerConfig server);

    RequestRunner *m_requests;
    bool m_busyShown = false;
    QString m_error;
    std::optional<ProfileResult> m_profile;
    VozuAccountsModel *m_accounts;
};
