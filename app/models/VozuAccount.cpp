#include "VozuAccount.h"
#include "JsonRead.h"

VozuAccount VozuAccount::fromJson(const QJsonObject &obj) {
    VozuAccount a;
    a.id = json::integer(obj.value(QLatin1String("id")), "account id");
    const QJsonValue name = obj.value(QLatin1String("name"));
    a.name = (name.isNull() || name.isUndefined()) ? QStringLiteral("Conta %1").arg(a.id) : json::text(name);
    a.role = json::text(obj.value(QLatin1String("role")));
    return a;
}

OrderedJson VozuAccount::toJson() const {
    return OrderedJson::object(
        {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("role"), role}});
}
