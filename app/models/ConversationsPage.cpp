/*
 * Reads one conversation-list answer into its record array and counts object. An absent or null
 * "data", "payload" or "meta" is treated as empty, and any other wrong type throws
 * JsonFormatError.
 */
#include "ConversationsPage.h"
#include "JsonRead.h"

ConversationsPage ConversationsPage::fromJson(const QJsonObject &answer) {
    ConversationsPage page;
    const QJsonValue data = answer.value(QLatin1String("data"));
    // A missing or null "data" gives a page with both members empty, not an error.
    if (data.isUndefined() || data.isNull())
        return page;
    if (!data.isObject())
        throw JsonFormatError("conversations data is not an object");
    const QJsonObject d = data.toObject();
    const QJsonValue payload = d.value(QLatin1String("payload"));
    if (payload.isArray())
        page.payload = payload.toArray();
    else if (!payload.isUndefined() && !payload.isNull())
        throw JsonFormatError("conversations payload is not an array");
    const QJsonValue meta = d.value(QLatin1String("meta"));
    if (meta.isObject())
        page.meta = meta.toObject();
    else if (!meta.isUndefined() && !meta.isNull())
        throw JsonFormatError("conversations meta is not an object");
    return page;
}

qint64 ConversationsPage::count(const char *key) const {
    return json::intOr(meta.value(QLatin1String(key)));
}
