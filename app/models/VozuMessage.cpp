/*
 * Turns server message records into VozuMessage values. toMessageType maps a type given as a word
 * or a number, fromJson fills each field and keeps the default where a member is missing, and
 * parse reads a whole page, dropping unusable records and ordering the rest by id.
 */
#include "VozuMessage.h"
#include "JsonRead.h"

#include <algorithm>
#include <exception>
#include <limits>

int VozuMessage::toMessageType(const QJsonValue &v) {
    // Words match exactly and by position, so "outgoing" gives 1; any other string goes on to
    // json::intOrText.
    if (v.isString()) {
        static const QLatin1String words[] = {QLatin1String("incoming"), QLatin1String("outgoing"),
                                              QLatin1String("activity"), QLatin1String("template")};
        for (int i = 0; i < 4; ++i) {
            if (v.toString() == words[i])
                return i;
        }
    }
    const qint64 n = json::intOrText(v);
    // Every type outside 0..3 is drawn like incoming; one that does not fit an int is just that.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return Incoming;
    return static_cast<int>(n);
}

VozuMessage VozuMessage::fromJson(const QJsonObject &obj) {
    VozuMessage m;
    m.id = json::intOrText(obj.value(QLatin1String("id")));
    m.content = json::text(obj.value(QLatin1String("content")));
    m.messageType = toMessageType(obj.value(QLatin1String("message_type")));
    const QJsonValue priv = obj.value(QLatin1String("private"));
    // Only a JSON true marks the message private; a string "true" or a number leaves it public.
    m.isPrivate = priv.isBool() && priv.toBool();
    m.createdAt = json::intOrText(obj.value(QLatin1String("created_at")));
    const QJsonValue sender = obj.value(QLatin1String("sender"));
    // A sender that is not an object leaves the name empty.
    if (sender.isObject())
        m.senderName = json::text(sender.toObject().value(QLatin1String("name")));
    const QJsonValue status = obj.value(QLatin1String("status"));
    // A null or missing status keeps the default "sent".
    if (!status.isNull() && !status.isUndefined())
        m.status = json::text(status);
    const QJsonValue attachments = obj.value(QLatin1String("attachments"));
    if (attachments.isArray()) {
        for (const QJsonValue &item : attachments.toArray()) {
            // Attachment entries that are not objects are skipped one by one.
            if (item.isObject())
                m.attachments.append(Attachment::fromJson(item.toObject()));
        }
    }
    return m;
}

QList<VozuMessage> VozuMessage::parse(const QJsonArray &records) {
    QList<VozuMessage> out;
    out.reserve(records.size());
    for (const QJsonValue &record : records) {
        if (!record.isObject())
            continue;
        // Any std::exception thrown while reading drops just this record.
        try {
            VozuMessage m = fromJson(record.toObject());
            if (!m.content.isEmpty() || !m.attachments.isEmpty())
                out.append(std::move(m));
        } catch (const std::exception &) {
            // One unreadable record must not cost the agent the rest of the page.
        }
    }
    // The sort is stable, so records with equal ids keep their page order.
    std::stable_sort(out.begin(), out.end(),
                     [](const VozuMessage &a, const VozuMessage &b) { return a.id < b.id; });
    return out;
}

// Returns a changed copy; since operator== compares only ids, the copy still equals the original.
VozuMessage VozuMessage::withStatus(const QString &newStatus) const {
    VozuMessage copy = *this;
    copy.status = newStatus;
    return copy;
}
