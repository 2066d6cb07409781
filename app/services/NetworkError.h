#pragma once
#include <QNetworkReply>
#include <QString>
#include <stdexcept>

// No usable answer arrived: the connection failed (TLS certificate errors included) or the
// request's time-out expired. Kept apart from ApiException so screens can tell "the server said
// no" from "the server could not be reached".
class NetworkError : public std::runtime_error {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &detail, bool timedOut)
        : std::runtime_error(detail.toStdString())
        , m_code(code)
        , m_timedOut(timedOut) {}
    QNetworkReply::NetworkError code() const { return m_code; }
    bool timedOut() const { return m_timedOut; }

private:
    QNetworkReply::NetworkError m_code;
    bool m_timedOut;
};
