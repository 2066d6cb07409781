/*
 * Lists the conversations of one label or of one agent through ListScreen, which gets the row
 * roles, the roles searched ("name", "preview"), no form fields, the load operation and a fetch
 * callback. fetch picks the request by subject: a non-empty label asks for that label's open and
 * pending conversations and joins them, otherwise the agent's conversations are asked. Setting the
 * label or the agent id emits subjectChanged and reloads; the agent name only feeds the title and
 * the notification, so it sends no request.
 */
#include "ConversationsOfScreen.h"

#include "models/ConversationListModel.h"
#include "models/RemoteUrl.h"
#include "services/ChatwootApi.h"

namespace {
// The sender's "name" as sent, which may be empty or blank: nameOf replaces a blank one, but the
// "initial" role is taken from this raw value.
QString rawName(const QJsonObject &c) {
    return conversation::sender(c).value(QLatin1String("name")).toString();
}

// Both asked at once: the open ones first, then the pending ones.
QCoro::Task<QJsonArray> openThenPending(std::shared_ptr<ChatwootApi> api, QString label) {
    auto open = api->conversations(QStringLiteral("all"), QStringLiteral("open"), label);
    auto pending = api->conversations(QStringLiteral("all"), QStringLiteral("pending"), label);
    // Awaiting the open answer before the pending one keeps the open rows first whichever answer
    // arrives first; only each answer's payload is kept.
    QJsonArray all = (co_await std::move(open)).payload;
    for (const QJsonValue &c : (co_await std::move(pending)).payload)
        all.append(c);
    co_return all;
}
} // namespace

ConversationsOfScreen::ConversationsOfScreen(QObject *parent)
    : ListScreen(
          {
              {"name", [](const QJsonObject &c) { return nameOf(c); }},
              {"initial", [](const QJsonObject &c) { return ConversationListModel::initialOf(rawName(c)); }},
              // A picture the session's server would not serve is no picture: the initial shows.
              {"avatarUrl",
               [this](const QJsonObject &c) {
                   // Without a session there is no base URL to check the thumbnail against, so the
                   // role is an empty string.
                   return session() ? safeRemoteUrl(conversation::thumbnail(c), session()->server().baseUrl())
                                          .toString(QUrl::FullyEncoded)
                                    : QString();
               }},
              {"preview", [](const QJsonObject &c) { return conversation::preview(c); }},
              {"status", [](const QJsonObject &c) { return c.value(QLatin1String("status")).toString(); }},
          },
          {"name", "preview"}, {}, Operation::LoadTab,
          [this](std::shared_ptr<ChatwootApi> api) { return fetch(std::move(api)); }, parent) {}

QCoro::Task<QJsonArray> ConversationsOfScreen::fetch(std::shared_ptr<ChatwootApi> api) const {
    // With both a label and an agent set, only the label is used.
    if (!m_label.isEmpty())
        return openThenPending(std::move(api), m_label);
    return api->conversationsByAgent(m_agentId);
}

void ConversationsOfScreen::setAgentId(qint64 id) {
    // Setting the same value again sends neither the signal nor a second load.
    if (m_agentId == id)
        return;
    m_agentId = id;
    Q_EMIT subjectChanged();
    reload();
}

void ConversationsOfScreen::setAgentName(const QString &name) {
    if (m_agentName == name)
        return;
    m_agentName = name;
    // No reload here: the name only appears in the title.
    Q_EMIT subjectChanged();
}

void ConversationsOfScreen::setLabel(const QString &label) {
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT subjectChanged();
    reload();
}

QString ConversationsOfScreen::title() const {
    // An agent named "Ana" with no label gives "Atendimentos · Ana"; a label "vip" gives "vip"
    // whatever the agent.
    return m_label.isEmpty() ? tr("Atendimentos · ") + m_agentName : m_label;
}

QString ConversationsOfScreen::emptyText() const {
    return m_label.isEmpty() ? tr("Nenhum atendimento com este agente")
                             : tr("Nenhuma conversa neste marcador");
}

QString ConversationsOfScreen::nameOf(const QJsonObject &conversation) {
    const QString name = rawName(conversation);
    // A name of only spaces counts as none; any other name is returned as sent, untrimmed.
    return name.trimmed().isEmpty() ? tr("Sem nome") : name;
}
