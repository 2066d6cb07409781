#pragma once
#include "VozuAccount.h"
#include <QList>
#include <QString>

// One connected Chatwoot server as stored in the secure store.
struct ServerConfig {
    QString id; // decimal ms since the epoch at first save; never changes
    QString url;
    QString token;
    qint64 agentId = 0;
    QString pubsubToken;
    QString agentName;
    QString agentEmail;
    QList<VozuAccount> accounts;

    // Throws JsonFormatError on a member of the wrong type.
    static ServerConfig fromJson(const QJsonObject &obj);
    OrderedJson toJson() const;

    // Derived on each use, never stored.
    QString baseUrl() const { return normalizeUrl(url); }
    QString host() const;
    QString cableUrl() const;

    // Plain http to a host other than this machine: the token and every message cross the
    // network readable by anyone on the way.
    bool unencrypted() const { return isUnencrypted(url); }
    static bool isUnencrypted(const QString &url);

    // Trim, "https://" when the text does not start with "http", then drop one trailing "/".
    static QString normalizeUrl(const QString &url);

    bool operator==(const ServerConfig &) const = default;
};
