#pragma once
#include "OrderedJson.h"
#include <QJsonObject>
#include <QString>

// One account of a Chatwoot installation that the token reaches.
struct VozuAccount {
    qint64 id = 0;
    QString name;
    QString role;

    // Throws JsonFormatError when "id" is not an integer.
    static VozuAccount fromJson(const QJsonObject &obj);
    // Members in stored order: id, name, role.
    OrderedJson toJson() const;

    bool operator==(const VozuAccount &) const = default;
};
