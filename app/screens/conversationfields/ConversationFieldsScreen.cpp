/*
 * Loads a conversation and the account's custom field definitions together, then fills the
 * CustomFields editor with the conversation fields and their current values, and saves edits back.
 * Changing the session or the conversation id starts a new load, and a round counter lets only the
 * latest load apply its result. loading, ready and loadError change together through setState.
 * saving comes from the runner's "save" busy flag, and its changes are relayed as stateChanged.
 */
#include "ConversationFieldsScreen.h"

#include "services/ChatwootApi.h"

#include <QJsonObject>
#include <memory>
#include <optional>

ConversationFieldsScreen::ConversationFieldsScreen(QObject *parent)
    : QObject(parent)
    , m_fields(new CustomFields(this))
    , m_requests(new RequestRunner(this)) {
    // saving reads the runner's busy state, so busy changes must reach QML as stateChanged for
    // that property to update.
    connect(m_requests, &RequestRunner::busyChanged, this, &ConversationFieldsScreen::stateChanged);
}

void ConversationFieldsScreen::setSession(AccountSession *session) {
    if (session == m_session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
    reload();
}

void ConversationFieldsScreen::setConversationId(qint64 id) {
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    Q_EMIT conversationIdChanged();
    reload();
}

bool ConversationFieldsScreen::saving() const {
    return m_requests->isBusy(QStringLiteral("save"));
}

void ConversationFieldsScreen::setState(bool loading, bool ready, const QString &loadError) {
    // If nothing differs, no signal is emitted.
    if (loading == m_loading && ready == m_ready && loadError == m_loadError)
        return;
    m_loading = loading;
    m_ready = ready;
    m_loadError = loadError;
    Q_EMIT stateChanged();
}

void ConversationFieldsScreen::reload() {
    reloadTask();
}

QCoro::Task<> ConversationFieldsScreen::reloadTask() {
    const std::shared_ptr<ChatwootApi> client = m_session ? m_session->api() : nullptr;
    // Without a client or a positive id nothing loads, and the previous state is left as it was.
    if (!client || m_conversationId <= 0)
        co_return;
    // Each load takes a new round. A load that finishes after a newer one has started sees a
    // different m_round and drops its answers.
    const quint64 round = ++m_round;
    QPointer<ConversationFieldsScreen> self(this);
    setState(true, false, {});
    auto conversation = std::make_shared<std::optional<QJsonObject>>();
    auto definitions = std::make_shared<std::optional<QList<CustomFieldDef>>>();
    auto failure = std::make_shared<QString>();
    // Only the first error is kept, from whichever request fails first.
    const auto failed = [failure](const QString &text) {
        if (failure->isEmpty())
            *failure = text;
    };
    // Both go out before either is awaited.
    auto conversationRequest = m_requests->run(
        QStringLiteral("conversation"), Operation::LoadConversation, client->conversation(m_conversationId),
        [conversation](QJsonObject answer) { *conversation = std::move(answer); }, failed);
    auto definitionsRequest = m_requests->run(
        QStringLiteral("definitions"), Operation::LoadCustomFields, client->customFields(),
        [definitions](QList<CustomFieldDef> answer) { *definitions = std::move(answer); }, failed);
    co_await std::move(conversationRequest);
    co_await std::move(definitionsRequest);
    // The screen can be destroyed while the requests run; self is then null and nothing more is
    // touched.
    if (!self || round != m_round)
        co_return;
    // If either request gave no answer, the kept error is shown and ready stays false.
    if (!conversation->has_value() || !definitions->has_value()) {
        setState(false, false, *failure);
        co_return;
    }
    QList<CustomFieldDef> shown;
    // Definitions for which isConversation is false are left out of the editor.
    for (const CustomFieldDef &d : std::as_const(**definitions))
        if (d.isConversation())
            shown.append(d);
    m_fields->setUp(shown, (*conversation)->value(QLatin1String("custom_attributes")).toObject());
    setState(false, true, {});
}

void ConversationFieldsScreen::save() {
    saveTask();
}

QCoro::Task<> ConversationFieldsScreen::saveTask() {
    const std::shared_ptr<ChatwootApi> client = m_session ? m_session->api() : nullptr;
    // A save needs a client, a finished load and no save already running, so repeated taps send a
    // single request.
    if (!client || !m_ready || saving())
        co_return;
    auto request = m_requests->run(
        QStringLiteral("save"), Operation::SaveConversationFields,
        client->updateConversationAttributes(m_conversationId, m_fields->attributes()),
        [this] { Q_EMIT saved(tr("✓ Campos da conversa salvos")); },
        [this](const QString &text) { Q_EMIT toast(text, ToastKind::Failure); });
    co_await std::move(request);
}
