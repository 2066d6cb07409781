/*
 * Reads and writes a stored server record and derives addresses from its saved url. fromJson and
 * toJson use the same member names, and toJson keeps a fixed member order through OrderedJson.
 * baseUrl, host, cableUrl and the unencrypted check all start from normalizeUrl.
 */
#include "ServerConfig.h"
#include "JsonRead.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

ServerConfig ServerConfig::fromJson(const QJsonObject &obj) {
    ServerConfig s;
    s.id = json::text(obj.value(QLatin1String("id")));
    s.url = json::text(obj.value(QLatin1String("url")));
    s.token = json::text(obj.value(QLatin1String("token")));
    const QJsonValue agentId = obj.value(QLatin1String("agentId"));
    // A null or absent agentId reads as 0 and is not passed to json::integer.
    s.agentId = (agentId.isNull() || agentId.isUndefined()) ? 0 : json::integer(agentId, "agentId");
    s.pubsubToken = json::text(obj.value(QLatin1String("pubsubToken")));
    s.agentName = json::text(obj.value(QLatin1String("agentName")));
    s.agentEmail = json::text(obj.value(QLatin1String("agentEmail")));
    s.accounts = VozuAccount::listFromJson(obj.value(QLatin1String("accounts")));
    return s;
}

OrderedJson ServerConfig::toJson() const {
    QList<OrderedJson> accs;
    accs.reserve(accounts.size());
    for (const VozuAccount &a : accounts)
        accs.append(a.toJson());
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("url"), url},
        {QStringLiteral("token"), token},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("pubsubToken"), pubsubToken},
        {QStringLiteral("agentName"), agentName},
        {QStringLiteral("agentEmail"), agentEmail},
        {QStringLiteral("accounts"), OrderedJson::array(accs)},
    });
}

QString ServerConfig::normalizeUrl(const QString &url) {
    QString u = url.trimmed();
    if (!u.startsWith(QLatin1String("http")))
        u.prepend(QLatin1String("https://"));
    if (u.endsWith(QLatin1Char('/')))
        u.chop(1);
    return u;
}

bool ServerConfig::isUnencrypted(const QString &url) {
    // Normalizing first makes a bare host count as https, so only an explicit http address can be
    // unencrypted.
    const QUrl address(normalizeUrl(url));
    if (address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = address.host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return false;
    return !QHostAddress(host).isLoopback();
}

QString ServerConfig::host() const {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    static const QRegularExpression path(QStringLiteral("/.*$"));
    QString h = baseUrl();
    h.remove(scheme);
    h.remove(path);
    return h;
}

QString ServerConfig::cableUrl() const {
    static const QRegularExpression http(QStringLiteral("^http"));
    QString c = baseUrl();
    // Only the leading "http" is replaced, so https becomes wss and http becomes ws.
    c.replace(http, QStringLiteral("ws"));
    return c + QLatin1String("/cable");
}
