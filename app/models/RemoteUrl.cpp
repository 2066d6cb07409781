/*
 * Parses the trimmed address strictly. It keeps the address only when it is absolute with a host
 * and uses https, or uses http while serverBaseUrl's scheme is also http.
 */
#include "RemoteUrl.h"

QUrl safeRemoteUrl(const QString &address, const QString &serverBaseUrl) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    const bool plainServer = QUrl(serverBaseUrl).scheme().toLower() == QLatin1String("http");
    if (scheme == QLatin1String("http") && plainServer)
        return url;
    return {};
}
