/*
 * Reads the fields of a conversation's JSON record, with fallbacks, through free functions in the
 * conversation namespace, and serves them to QML as roles. The rows come from RecordListModel
 * through rows() and count(). Some roles are derived: the avatar URL is resolved against the
 * server URL, the channel type comes from an inbox-id map, and the time text depends on a
 * replaceable clock. When the map or the server URL changes, only the affected rows and roles are
 * signalled.
 */
#include "ConversationListModel.h"
#include "RemoteUrl.h"

#include "JsonRead.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextBoundaryFinder>

namespace conversation {
namespace {
QJsonObject object(const QJsonValue &v) {
    return v.toObject(); // anything but an object reads as an empty one
}
// Only a real string counts: a number or null under "name" gives the fallback, "Sem nome".
QString string(const QJsonObject &o, const char *key, const QString &fallback = {}) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}
qint64 integer(const QJsonObject &o, const char *key) {
    return json::intOr(o.value(QLatin1String(key)));
}
QJsonObject meta(const QJsonObject &c) {
    return object(c.value(QLatin1String("meta")));
}
} // namespace

qint64 id(const QJsonObject &c) {
    return integer(c, "id");
}
// A missing meta or sender gives an empty object, so every sender field falls back.
QJsonObject sender(const QJsonObject &c) {
    return object(meta(c).value(QLatin1String("sender")));
}
QString contactName(const QJsonObject &c) {
    return string(sender(c), "name", QStringLiteral("Sem nome"));
}
QString thumbnail(const QJsonObject &c) {
    return string(sender(c), "thumbnail");
}
QString phoneNumber(const QJsonObject &c) {
    return string(sender(c), "phone_number");
}
qint64 contactId(const QJsonObject &c) {
    return integer(sender(c), "id");
}
bool contactOnline(const QJsonObject &c) {
    // Only the exact status "online" counts; anything else, or a missing status, is offline.
    return string(sender(c), "availability_status") == QLatin1String("online");
}
qint64 assigneeId(const QJsonObject &c) {
    return integer(object(meta(c).value(QLatin1String("assignee"))), "id");
}
// True when meta.team exists and is not null, even if it is an empty object or false.
bool hasTeam(const QJsonObject &c) {
    const QJsonValue m = c.value(QLatin1String("meta"));
    if (!m.isObject())
        return false;
    const QJsonValue team = m.toObject().value(QLatin1String("team"));
    return !team.isUndefined() && !team.isNull();
}
qint64 inboxId(const QJsonObject &c) {
    return integer(c, "inbox_id");
}
QString preview(const QJsonObject &c) {
    // The content of last_non_activity_message; "" when the message or its content is missing or
    // not a string.
    return string(object(c.value(QLatin1String("last_non_activity_message"))), "content");
}
qint64 unreadCount(const QJsonObject &c) {
    return integer(c, "unread_count");
}
qint64 timestamp(const QJsonObject &c) {
    return integer(c, "timestamp");
}
QStringList labels(const QJsonObject &c) {
    QStringList out;
    for (const QJsonValue &v : c.value(QLatin1String("labels")).toArray())
        if (v.isString())
            out.append(v.toString());
    return out;
}
QString status(const QJsonObject &c) {
    // A missing or non-string status reads as "open".
    return string(c, "status", QStringLiteral("open"));
}
} // namespace conversation

ConversationListModel::ConversationListModel(QObject *parent)
    : RecordListModel(parent) {}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const {
    // An invalid index, or a child index, gives an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject &c = rows().at(index.row());
    switch (role) {
    case IdRole:
        return conversation::id(c);
    case ContactIdRole:
        return conversation::contactId(c);
    case Qt::DisplayRole:
    case ContactNameRole:
        return conversation::contactName(c);
    case AvatarUrlRole:
        // Depends on m_serverUrl, which is why setServerUrl re-signals this role.
        return safeRemoteUrl(conversation::thumbnail(c), m_serverUrl).toString(QUrl::FullyEncoded);
    case PhoneRole:
        return conversation::phoneNumber(c);
    case OnlineRole:
        return conversation::contactOnline(c);
    case ChannelTypeRole:
        // An inbox missing from the map gives an empty string, which ChannelIconRole turns into
        // "bubble".
        return m_channels.value(conversation::inboxId(c));
    case PreviewRole:
        return conversation::preview(c);
    case TimestampRole:
        return conversation::timestamp(c);
    case UnreadCountRole:
        return int(conversation::unreadCount(c));
    case LabelsRole:
        // At most the first three labels; a shorter list is returned whole.
        return conversation::labels(c).mid(0, 3);
    case AssigneeIdRole:
        return conversation::assigneeId(c);
    case StatusRole:
        return conversation::status(c);
    case RecordRole:
        return c.toVariantMap();
    case PreviewTextRole: {
        const QString preview = conversation::preview(c);
        // When there is no preview, shows the placeholder translated in the "ConversationTile"
        // context.
        return preview.isEmpty() ? QCoreApplication::translate("ConversationTile", "Sem mensagens") : preview;
    }
    case TimeTextRole:
        return timeText(conversation::timestamp(c), now());
    case InitialRole:
        return initialOf(conversation::contactName(c));
    case ChannelIconRole:
        return channelIcon(m_channels.value(conversation::inboxId(c)));
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const {
    return {
        {IdRole, "conversationId"},
        {ContactIdRole, "contactId"},
        {ContactNameRole, "contactName"},
        {AvatarUrlRole, "avatarUrl"},
        {PhoneRole, "phone"},
        {OnlineRole, "online"},
        {ChannelTypeRole, "channelType"},
        {PreviewRole, "preview"},
        {TimestampRole, "timestamp"},
        {UnreadCountRole, "unreadCount"},
        {LabelsRole, "labels"},
        {AssigneeIdRole, "assigneeId"},
        {StatusRole, "status"},
        {RecordRole, "record"},
        {TimeTextRole, "timeText"},
        {PreviewTextRole, "previewText"},
        {InitialRole, "initial"},
        {ChannelIconRole, "channelIcon"}, // the badge's colour is the view's, from channelType
    };
}

void ConversationListModel::setChannels(const QHash<qint64, QString> &channels) {
    // Keeping the old map means only the rows whose inbox changed channel are signalled; adding
    // inbox 4 touches only the rows of inbox 4.
    const QHash<qint64, QString> old = std::exchange(m_channels, channels);
    for (int i = 0; i < count(); ++i) {
        const qint64 inbox = conversation::inboxId(rows().at(i));
        if (old.value(inbox) != m_channels.value(inbox))
            Q_EMIT dataChanged(index(i), index(i), {ChannelTypeRole, ChannelIconRole});
    }
}

// An empty function means now() uses the current time.
void ConversationListModel::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
}

QDateTime ConversationListModel::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString ConversationListModel::timeText(qint64 timestamp, const QDateTime &now) {
    // A zero timestamp shows no time.
    if (timestamp == 0)
        return {};
    const QDateTime at = QDateTime::fromSecsSinceEpoch(timestamp).toLocalTime();
    // A message from today at 09:05 shows "09:05"; one from an earlier local day shows its day and
    // month.
    const bool today = at.date() == now.toLocalTime().date();
    return at.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("dd/MM"));
}

QString ConversationListModel::initialOf(const QString &raw) {
    // Leading blanks would draw an empty avatar.
    const QString name = raw.trimmed();
    if (name.isEmpty())
        return QStringLiteral("?");
    // Cutting at the first grapheme boundary keeps a letter with a combining accent, or an emoji
    // made of several code units, whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    // If no boundary is found, one code unit is used; the result is upper-cased.
    return name.left(end > 0 ? end : 1).toUpper();
}

QString ConversationListModel::channelIcon(const QString &channelType) {
    static const QHash<QString, QString> icons = {
        {QStringLiteral("Channel::Whatsapp"), QStringLiteral("chat")},
        {QStringLiteral("Channel::Api"), QStringLiteral("chat")},
        {QStringLiteral("Channel::Telegram"), QStringLiteral("send")},
        {QStringLiteral("Channel::Email"), QStringLiteral("mail")},
        {QStringLiteral("Channel::WebWidget"), QStringLiteral("globe")},
        {QStringLiteral("Channel::FacebookPage"), QStringLiteral("facebook")},
    };
    // Any channel type not listed, "" included, gets "bubble".
    return icons.value(channelType, QStringLiteral("bubble"));
}

void ConversationListModel::setServerUrl(const QString &baseUrl) {
    if (m_serverUrl == baseUrl)
        return;
    m_serverUrl = baseUrl;
    // Skipped with no rows, since index(-1) would be invalid.
    if (!rows().isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows().size()) - 1), {AvatarUrlRole});
}
