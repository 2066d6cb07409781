#include "AddServerScreen.h"
#include "services/ChatwootApi.h"
#include "services/FailureText.h"
#include "services/Storage.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcAddServer, "qav.screens.addserver")
} // namespace

AddServerScreen::AddServerScreen(QObject *parent)
    : QObject(parent)
    , m_address(defaultAddress())
    , m_accounts(new VozuAccountsModel(this)) {}

QString AddServerScreen::defaultAddress() {
    return QStringLiteral(QAV_DEFAULT_SERVER_URL);
}

QString AddServerScreen::addressHint() {
    return QStringLiteral("https://chat.suaempresa.com.br");
}

void AddServerScreen::setAddress(const QString &text) {
    if (text == m_address)
        return;
    m_address = text;
    Q_EMIT addressChanged();
}

void AddServerScreen::setToken(const QString &text) {
    if (text == m_token)
        return;
    m_token = text;
    Q_EMIT tokenChanged();
}

QString AddServerScreen::saveText() const {
    const qsizetype n = m_profile ? m_profile->accounts.size() : 0;
    return tr("Salvar servidor (%1 contas)").arg(n);
}

void AddServerScreen::setBusy(bool on) {
    if (on == m_busy)
        return;
    m_busy = on;
    Q_EMIT busyChanged();
}

void AddServerScreen::setError(const QString &text) {
    if (text == m_error)
        return;
    m_error = text;
    Q_EMIT errorChanged();
}

void AddServerScreen::setProfile(std::optional<ProfileResult> profile) {
    if (!profile && !m_profile)
        return;
    m_profile = std::move(profile);
    m_accounts->setAccounts(m_profile ? m_profile->accounts : QList<VozuAccount>());
    Q_EMIT profileChanged();
}

void AddServerScreen::validate() {
    validateTask();
}

QCoro::Task<> AddServerScreen::validateTask() {
    if (m_busy)
        co_return;
    QPointer<AddServerScreen> self(this);
    setBusy(true);
    setError({});
    setProfile(std::nullopt);

    std::optional<ProfileResult> profile;
    QString error;
    try {
        ProfileResult p = co_await ChatwootApi::validate(m_address, m_token.trimmed());
        if (p.accounts.isEmpty())
            error = tr("Token válido, mas sem contas vinculadas.");
        else
            profile = std::move(p);
    } catch (const std::exception &e) {
        qCInfo(lcAddServer) << "validation failed:" << e.what();
        error = failureText(Operation::ValidateServer, std::current_exception());
    }
    if (!self)
        co_return;
    setProfile(std::move(profile));
    setError(error);
    setBusy(false);
}

void AddServerScreen::save() {
    saveTask();
}

QCoro::Task<> AddServerScreen::saveTask() {
    // A double click must not store the server twice.
    if (!m_profile || m_saving)
        co_return;
    QPointer<AddServerScreen> self(this);
    m_saving = true;

    ServerConfig server;
    server.url = m_address.trimmed();
    server.token = m_token.trimmed();
    server.agentId = m_profile->agentId;
    server.pubsubToken = m_profile->pubsubToken;
    server.agentName = m_profile->name;
    server.agentEmail = m_profile->email;
    server.accounts = m_profile->accounts;
    bool ok = false;
    try {
        // Two saves within one millisecond would share an id and the second would replace the
        // first: the id moves past any stored one it meets.
        qint64 id = QDateTime::currentMSecsSinceEpoch();
        const QList<ServerConfig> stored = co_await Storage::loadServers();
        for (const ServerConfig &s : stored)
            if (s.id.toLongLong() >= id)
                id = s.id.toLongLong() + 1;
        server.id = QString::number(id);
        co_await Storage::upsertServer(server);
        ok = true;
    } catch (const std::exception &e) {
        qCWarning(lcAddServer) << "server not stored:" << e.what();
    }
    if (!self)
        co_return;
    m_saving = false;
    if (ok)
        Q_EMIT saved();
}
