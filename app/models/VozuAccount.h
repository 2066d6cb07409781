#pragma once
#include "OrderedJson.h"
#include <QJsonObject>
#include <QList>
#include <QString>

// One account of a Chatwoot installation that the token reaches.
struct VozuAccount {
    qint64 id = 0;
    QString name;
    QString role;

    // Throws JsonFormatError when "id" is not an integer.
    static VozuAccount fromJson(const QJsonObject &obj);
    // An "accounts" member: absent or null gives none; otherwise an array of account objects.
    static QList<VozuAccount> listFromJson(const QJsonValue &accounts);
    // Members in stored order: id, name, role.
    OrderedJson toJson() const;

    bool operator==(const VozuAccount &) const = default;
};
