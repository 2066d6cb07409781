#pragma once
#include "services/RequestError.h"

#include <QNetworkReply>

// No usable answer arrived: the connection failed (TLS certificate errors included) or the
// request's time-out expired.
class NetworkError : public RequestError {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &detail, bool timedOut)
        : RequestError(timedOut ? Kind::TimedOut : Kind::Network, detail)
        , m_code(code) {}
    QNetworkReply::NetworkError code() const { return m_code; }
    bool timedOut() const { return kind() == Kind::TimedOut; }

private:
    QNetworkReply::NetworkError m_code;
};
