/*
 * Reads and writes one account record: fromJson builds it from a server object, listFromJson turns
 * an "accounts" member into a list of them, and toJson writes the three members back in a fixed
 * order.
 */
#include "VozuAccount.h"
#include "JsonRead.h"

#include <QJsonArray>

VozuAccount VozuAccount::fromJson(const QJsonObject &obj) {
    VozuAccount a;
    a.id = json::integer(obj.value(QLatin1String("id")), "account id");
    const QJsonValue name = obj.value(QLatin1String("name"));
    // A null or absent name falls back to a label numbered by the id read just above, so id 7
    // gives "Conta 7".
    a.name = (name.isNull() || name.isUndefined()) ? QStringLiteral("Conta %1").arg(a.id) : json::text(name);
    a.role = json::text(obj.value(QLatin1String("role")));
    return a;
}

OrderedJson VozuAccount::toJson() const {
    return OrderedJson::object(
        {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("role"), role}});
}

QList<VozuAccount> VozuAccount::listFromJson(const QJsonValue &accounts) {
    QList<VozuAccount> out;
    if (accounts.isNull() || accounts.isUndefined())
        return out;
    if (!accounts.isArray())
        throw JsonFormatError("accounts is not an array");
    // Any entry that is not an object aborts the whole list rather than being skipped.
    for (const QJsonValue &a : accounts.toArray()) {
        if (!a.isObject())
            throw JsonFormatError("account is not an object");
        out.append(fromJson(a.toObject()));
    }
    return out;
}
