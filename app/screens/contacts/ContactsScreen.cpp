/*
 * Lists the account's contacts through ListScreen, giving it the row roles (name, initial, avatar,
 * phone) and a fetch that chooses the request from the current state. A selected label wins over
 * the search text, and a blank search falls back to the plain list. Picking a chip empties the
 * search and reloads, and searchRested clears the chip again. The chips are reloaded through the
 * request runner each time the session changes.
 */
#include "ContactsScreen.h"

#include "models/ConversationListModel.h"
#include "models/JsonRead.h"
#include "models/RemoteUrl.h"
#include "services/ChatwootApi.h"

ContactsScreen::ContactsScreen(QObject *parent)
    : ListScreen(
          {
              {"name", [](const QJsonObject &c) { return nameOf(c); }},
              {"initial", [](const QJsonObject &c) { return ConversationListModel::initialOf(nameOf(c)); }},
              // A picture the session's server would not serve is no picture: the initial shows.
              {"avatarUrl",
               [this](const QJsonObject &c) {
                   // Without a session there is no server to check the picture against, so the
                   // role is empty and the initial shows.
                   return session() ? safeRemoteUrl(json::text(c.value(QLatin1String("thumbnail"))),
                                                    session()->server().baseUrl())
                                          .toString(QUrl::FullyEncoded)
                                    : QString();
               }},
              {"phone", [](const QJsonObject &c) { return phoneOf(c); }},
          },
          {}, {}, Operation::ListContacts,
          [this](std::shared_ptr<ChatwootApi> api) { return fetch(std::move(api)); }, parent) {
    // Typed text reaches fetch only after it has rested kSearchPauseMs, which is 400 ms.
    searchOnServer(kSearchPauseMs);
    // The chips come with each session, beside its first load.
    connect(this, &ListScreen::sessionChanged, this, [this] { loadLabels(); });
}

QString ContactsScreen::nameOf(const QJsonObject &contact) {
    const QJsonValue name = contact.value(QLatin1String("name"));
    return name.isUndefined() || name.isNull() ? tr("Sem nome") : json::text(name);
}

QString ContactsScreen::phoneOf(const QJsonObject &contact) {
    const QString phone = json::text(contact.value(QLatin1String("phone_number")));
    return phone.isEmpty() ? tr("sem telefone") : phone;
}

QCoro::Task<QJsonArray> ContactsScreen::fetch(std::shared_ptr<ChatwootApi> api) const {
    // While a label is selected the search text is ignored; selectLabel has already emptied it.
    if (!m_selectedLabel.isEmpty())
        return api->filterContactsByLabel(m_selectedLabel);
    // The server refuses a blank search: no text lists the contacts instead.
    const QString query = searchText().trimmed();
    return query.isEmpty() ? api->listContacts() : api->searchContacts(query);
}

void ContactsScreen::searchRested() {
    // Only the chip is cleared here, with no reload, so the next fetch goes by the search text.
    setSelectedLabel({});
}

void ContactsScreen::selectLabel(const QString &title) {
    // The search is cleared before the label is set. If clearing reaches searchRested, that would
    // empty m_selectedLabel, so the label has to be written afterwards.
    if (!title.isEmpty())
        clearSearch();
    setSelectedLabel(title);
    // fetch now sees the new label, or for "" the search text again.
    reload();
}

void ContactsScreen::setSelectedLabel(const QString &title) {
    // An unchanged title emits nothing.
    if (m_selectedLabel == title)
        return;
    m_selectedLabel = title;
    Q_EMIT selectedLabelChanged();
}

QCoro::Task<> ContactsScreen::loadLabels() {
    const std::shared_ptr<ChatwootApi> client = api();
    // The previous session's chips go at once, before the request, so a missing client or a failed
    // load leaves none.
    if (!m_labels.isEmpty()) {
        m_labels.clear();
        Q_EMIT labelsChanged();
    }
    if (!client)
        co_return;
    auto request = requests()->run(QStringLiteral("labels"), Operation::LoadLabels, client->labels(),
                                   [this](QStringList titles) {
                                       // An identical list is not assigned again, and no signal is
                                       // emitted for it.
                                       if (m_labels == titles)
                                           return;
                                       m_labels = titles;
                                       Q_EMIT labelsChanged();
                                   });
    // A failure leaves no chips: the list works without them.
    co_await std::move(request);
}
