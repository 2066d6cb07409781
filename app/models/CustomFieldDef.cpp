/*
 * Builds one custom attribute definition from its JSON object, taking each member in its text form
 * and putting defaults in place of members that are null or absent.
 */
#include "CustomFieldDef.h"
#include "JsonRead.h"

#include <QJsonArray>

namespace {
bool missing(const QJsonValue &v) {
    return v.isNull() || v.isUndefined();
}
} // namespace

CustomFieldDef CustomFieldDef::fromJson(const QJsonObject &obj) {
    CustomFieldDef d;
    d.key = json::text(obj.value(QLatin1String("attribute_key")));
    const QJsonValue name = obj.value(QLatin1String("attribute_display_name"));
    // Only null or absent falls back to the key; a present string, even an empty one, is kept as
    // given.
    d.displayName = missing(name) ? d.key : json::text(name);
    d.model = json::text(obj.value(QLatin1String("attribute_model")));
    const QJsonValue type = obj.value(QLatin1String("attribute_display_type"));
    d.displayType = missing(type) ? QStringLiteral("text") : json::text(type);
    for (const QJsonValue &v : obj.value(QLatin1String("attribute_values")).toArray())
        d.values.append(json::text(v));
    return d;
}
