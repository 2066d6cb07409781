/*
 * Drives the add-server form. The address and token are typed, or filled from a suggested server.
 * validateTask asks the server for the agent's profile and fills the accounts model, and saveTask
 * stores a ServerConfig built from that profile. Both steps first pass agreedToAddress, which asks
 * the view about a plain-http address and later resumes the same step through confirmUnencrypted.
 * The RequestRunner tracks the "validate" and "save" requests by key, and only the validate one
 * drives the busy property.
 */
#include "AddServerScreen.h"
#include "services/AppServices.h"
#include "services/ChatwootApi.h"
#include "services/Storage.h"

#include "core/Assign.h"

#include <QDateTime>

AddServerScreen::AddServerScreen(QObject *parent)
    : QObject(parent)
    , m_address(defaultAddress())
    , m_requests(new RequestRunner(this))
    , m_accounts(new VozuAccountsModel(this)) {
    // The runner signals for any key. Comparing with m_busyShown relays busyChanged only when the
    // validate state itself moved, so a change in the save request alone emits nothing.
    connect(m_requests, &RequestRunner::busyChanged, this, [this] {
        if (assignIfChanged(m_busyShown, busy()))
            Q_EMIT busyChanged();
    });
}

QString AddServerScreen::defaultAddress() {
    return QStringLiteral(QAV_DEFAULT_SERVER_URL);
}

QString AddServerScreen::addressHint() {
    return QStringLiteral("https://chat.suaempresa.com.br");
}

void AddServerScreen::componentComplete() {
    // Runs after QML has set the declared properties, so an address or token bound there counts as
    // already typed.
    offerSuggestion(AppServices::of(this));
}

void AddServerScreen::offerSuggestion(const AppServices *services) {
    if (!services || services->config().suggestedServerUrl.isEmpty())
        return;
    // The suggestion never overwrites input: any token, or an address other than the default,
    // keeps what is there.
    if (!m_token.isEmpty() || m_address != defaultAddress())
        return;
    setAddress(services->config().suggestedServerUrl);
    setToken(services->config().suggestedServerToken);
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

bool AddServerScreen::unencrypted() const {
    return ServerConfig::isUnencrypted(m_address);
}

QString AddServerScreen::unencryptedQuestion() {
    return tr("Este servidor não usa conexão segura (https). O token de acesso poderá ser lido por "
              "terceiros na rede. Conectar mesmo assim?");
}

QString AddServerScreen::saveText() const {
    // With no profile the button counts 0 accounts.
    const qsizetype n = m_profile ? m_profile->accounts.size() : 0;
    return tr("Salvar servidor (%1 contas)").arg(n);
}

void AddServerScreen::setError(const QString &text) {
    if (text == m_error)
        return;
    m_error = text;
    Q_EMIT errorChanged();
}

void AddServerScreen::setProfile(std::optional<ProfileResult> profile) {
    // Clearing when nothing is held emits nothing.
    if (!profile && !m_profile)
        return;
    m_profile = std::move(profile);
    m_accounts->setAccounts(m_profile ? m_profile->accounts : QList<VozuAccount>());
    Q_EMIT profileChanged();
}

void AddServerScreen::validate() {
    validateTask();
}

bool AddServerScreen::agreedToAddress(Step step) {
    // Agreement is stored per normalized address, so changing to a different plain-http address
    // asks again.
    if (!unencrypted() || ServerConfig::normalizeUrl(m_address) == m_agreedUnencrypted)
        return true;
    // Remembers which step asked, so confirmUnencrypted resumes that one and not the other.
    m_askedFor = step;
    Q_EMIT unencryptedConfirmationNeeded();
    return false;
}

void AddServerScreen::confirmUnencrypted() {
    m_agreedUnencrypted = ServerConfig::normalizeUrl(m_address);
    if (m_askedFor == Step::Save)
        saveTask();
    else
        validateTask();
}

QCoro::Task<> AddServerScreen::validateTask() {
    if (busy())
        co_return;
    // Validating sends the token: over plain http it would already be on the wire.
    if (!agreedToAddress(Step::Validate))
        co_return;
    // Dropping the old profile empties the accounts list and blocks save until this validation
    // answers.
    setError({});
    setProfile(std::nullopt);
    auto request = m_requests->run(
        kValidate, Operation::ValidateServer, ChatwootApi::validate(m_address, m_token.trimmed()),
        [this](ProfileResult p) {
            // A token that works but reaches no account is reported as an error and leaves no
            // profile, so save stays impossible.
            if (p.accounts.isEmpty())
                setError(tr("Token válido, mas sem contas vinculadas."));
            else
                setProfile(std::move(p));
        },
        [this](const QString &text) { setError(text); });
    co_await std::move(request);
}

void AddServerScreen::save() {
    saveTask();
}

// Two saves within one millisecond would share an id and the second would replace the first:
// the id moves past any stored one it meets.
QCoro::Task<> AddServerScreen::storeTask(ServerConfig server) {
    // Example: now is 1000 and stored ids are 1000 then 1001; the loop moves to 1001, then to
    // 1002. An id that is not a number reads as 0 and never moves it.
    qint64 id = QDateTime::currentMSecsSinceEpoch();
    const QList<ServerConfig> stored = co_await Storage::loadServers();
    for (const ServerConfig &s : stored)
        if (s.id.toLongLong() >= id)
            id = s.id.toLongLong() + 1;
    server.id = QString::number(id);
    co_await Storage::upsertServer(server);
}

QCoro::Task<> AddServerScreen::saveTask() {
    // A double click must not store the server twice.
    if (!m_profile || m_requests->isBusy(kSave))
        co_return;
    // The address may have been edited after validating: every later request would use it.
    if (!agreedToAddress(Step::Save))
        co_return;
    ServerConfig server;
    // Address and token are stored trimmed.
    server.url = m_address.trimmed();
    server.token = m_token.trimmed();
    server.agentId = m_profile->agentId;
    server.pubsubToken = m_profile->pubsubToken;
    server.agentName = m_profile->name;
    server.agentEmail = m_profile->email;
    // The accounts stored are those from the last validation; they are not fetched again here.
    server.accounts = m_profile->accounts;
    // A refused write leaves the screen open and says nothing.
    auto request = m_requests->run(kSave, Operation::SaveServer, storeTask(std::move(server)),
                                   [this] { Q_EMIT saved(); });
    co_await std::move(request);
}
