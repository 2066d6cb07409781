#pragma once
#include "VozuAccount.h"
#include <QJsonObject>
#include <QList>
#include <QString>

// What the profile answer tells about the agent behind a token.
struct ProfileResult {
    qint64 agentId = 0;
    QString pubsubToken;
    QString name;
    QString email;
    QList<VozuAccount> accounts;

    // Defaults: id 0; pubsub token, e-mail empty; name falls back to "available_name", then
    // empty; accounts absent or null give an empty list. Throws JsonFormatError for an account
    // without an integer id or an "accounts" that is not an array.
    static ProfileResult fromJson(const QJsonObject &obj);
};
