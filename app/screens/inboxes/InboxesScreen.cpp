/*
 * Lists the account's inboxes through ListScreen with a name role and a channel icon role,
 * searched by name and with no form fields. addMembers registers the agents sheet with its load
 * and save operations, the API calls that read and replace an inbox's members, and the text shown
 * after a save. edit finds the inbox's row by id and opens that sheet titled with the inbox's
 * name.
 */
#include "InboxesScreen.h"

#include "services/ChatwootApi.h"

#include <QHash>

namespace {
QString name(const QJsonObject &r) {
    return r.value(QLatin1String("name")).toString();
}
} // namespace

InboxesScreen::InboxesScreen(QObject *parent)
    : ListScreen(
          {
              {"name", [](const QJsonObject &r) { return name(r); }},
              {"channelIcon",
               [](const QJsonObject &r) {
                   // A missing "channel_type" reads as an empty string and so falls to the default
                   // icon.
                   return iconOf(r.value(QLatin1String("channel_type")).toString());
               }},
          },
          {"name"}, {}, Operation::LoadInboxes,
          [](std::shared_ptr<ChatwootApi> api) { return api->inboxes(); }, parent) {
    addMembers({Operation::LoadInboxMembers, Operation::SaveInboxMembers,
                [](std::shared_ptr<ChatwootApi> api, qint64 id) { return api->inboxMembers(id); },
                [](std::shared_ptr<ChatwootApi> api, qint64 id, QList<qint64> ids) {
                    return api->setInboxMembers(id, std::move(ids));
                },
                tr("Agentes do canal atualizados")});
}

QString InboxesScreen::iconOf(const QString &channelType) {
    static const QHash<QString, QString> icons = {
        {QStringLiteral("Channel::Whatsapp"), QStringLiteral("chat")},
        {QStringLiteral("Channel::Api"), QStringLiteral("chat")},
        {QStringLiteral("Channel::Telegram"), QStringLiteral("send")},
        {QStringLiteral("Channel::Email"), QStringLiteral("mail")},
        {QStringLiteral("Channel::WebWidget"), QStringLiteral("globe")},
    };
    // "Channel::Email" gives "mail"; any type not in the table, or an empty one, gives "inbox".
    return icons.value(channelType, QStringLiteral("inbox"));
}

void InboxesScreen::edit(qint64 id) {
    const int row = model()->rowOfId(id);
    // An id no longer in the list opens no sheet.
    if (row < 0)
        return;
    members()->open(id, tr("Agentes em \"%1\"").arg(name(model()->record(row))));
}
