#pragma once
#include "RecordListModel.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <functional>

// Readers of a conversation record as the server sends it, each with the default used when the
// member is missing or of another type.
namespace conversation {
qint64 id(const QJsonObject &c);           // "id"; 0
QJsonObject sender(const QJsonObject &c);  // "meta"."sender"; empty
QString contactName(const QJsonObject &c); // sender "name"; "Sem nome"
QString thumbnail(const QJsonObject &c);   // sender "thumbnail"; ""
QString phoneNumber(const QJsonObject &c); // sender "phone_number"; ""
qint64 contactId(const QJsonObject &c);    // sender "id"; 0
bool contactOnline(const QJsonObject &c);  // sender "availability_status" == "online"
qint64 assigneeId(const QJsonObject &c);   // "meta"."assignee"."id"; 0 (none)
bool hasTeam(const QJsonObject &c);        // "meta"."team" is present and not null
qint64 inboxId(const QJsonObject &c);      // "inbox_id"; 0
QString preview(const QJsonObject &c);     // "last_non_activity_message"."content"; ""
qint64 unreadCount(const QJsonObject &c);  // "unread_count"; 0
qint64 timestamp(const QJsonObject &c);    // "timestamp", seconds; 0
QStringList labels(const QJsonObject &c);  // "labels"; empty
QString status(const QJsonObject &c);      // "status"; "open"
} // namespace conversation

// The conversations of one workspace tab, in server order, merged in place on every answer
// (RecordListModel), so the view keeps its delegates, scroll position and selection across the
// frequent live reloads.
class ConversationListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the workspace")
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // qint64: the conversation's id
        ContactIdRole,             // qint64: the sender's id, 0 when unknown
        ContactNameRole,           // QString: the sender's name, "Sem nome" when absent
        AvatarUrlRole,             // QString: the sender's thumbnail address, "" for none
        PhoneRole,                 // QString: the sender's phone number, "" when absent
        OnlineRole,                // bool: the sender is online
        ChannelTypeRole,           // QString: the inbox's "channel_type", "" when unknown
        PreviewRole,               // QString: the last non-activity message's text, "" for none
        TimestampRole,             // qint64: last activity in seconds since the epoch, 0 for none
        UnreadCountRole,           // int: unread messages
        LabelsRole,                // QStringList: the first three labels
        AssigneeIdRole,            // qint64: the assigned agent, 0 when unassigned
        StatusRole,                // QString: "open", "pending", "resolved" or "snoozed"
        RecordRole,                // QVariantMap: the whole record, for opening the conversation
        PreviewTextRole,           // QString: the preview, or "Sem mensagens" for none
        TimeTextRole,              // QString: "HH:mm" today, "dd/MM" before, "" without a timestamp
        InitialRole,               // QString: the name's first character in upper case, "?" for none
        ChannelIconRole,           // QString: the badge's icon name (see channelIcon)
    };
    Q_ENUM(Role)

    explicit ConversationListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Merges a new answer in place. Records without an id are skipped; of a repeated id only the
    // first is kept.
    void setConversations(const QJsonArray &conversations) { merge(conversations); }
    // The server the records come from: a contact's picture whose address safeRemoteUrl refuses
    // for it is no picture ("avatarUrl" ""), so the tile shows the initial.
    void setServerUrl(const QString &baseUrl);
    // The inbox id → channel type map the channel badges come from.
    void setChannels(const QHash<qint64, QString> &channels);

    // The tile's time: empty for 0, "HH:mm" when the local day is today, else "dd/MM".
    static QString timeText(qint64 timestamp, const QDateTime &now);
    // One user-perceived character, so an emoji or a decomposed accent stays whole.
    static QString initialOf(const QString &name);
    static QString channelIcon(const QString &channelType);
    // Where "now" comes from for the tiles' times; an empty function is the system clock.
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const;

private:
    QHash<qint64, QString> m_channels;
    std::function<QDateTime()> m_clock;
    QString m_serverUrl;
};
