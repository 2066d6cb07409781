/*
 * Builds a ProfileResult from the profile answer object. A null or absent "id" gives agent 0, and
 * "available_name" is read only when "name" is null or absent.
 */
#include "ProfileResult.h"
#include "JsonRead.h"

#include <QJsonArray>

namespace {
bool missing(const QJsonValue &v) {
    return v.isNull() || v.isUndefined();
}
} // namespace

ProfileResult ProfileResult::fromJson(const QJsonObject &obj) {
    ProfileResult p;
    const QJsonValue id = obj.value(QLatin1String("id"));
    p.agentId = missing(id) ? 0 : json::integer(id, "agent id");
    p.pubsubToken = json::text(obj.value(QLatin1String("pubsub_token")));
    const QJsonValue name = obj.value(QLatin1String("name"));
    // An empty-string name is kept as it is; only a null or absent "name" falls back.
    p.name = json::text(missing(name) ? obj.value(QLatin1String("available_name")) : name);
    p.email = json::text(obj.value(QLatin1String("email")));
    p.accounts = VozuAccount::listFromJson(obj.value(QLatin1String("accounts")));
    return p;
}
