#pragma once
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One request as the simulator received it, kept for assertions.
struct SimRequest {
    QString method; // "GET", "POST", ...
    QString path;   // decoded path, no query
    QString rawQuery;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    QJsonValue json() const;                         // undefined when the body is not JSON
    // Every value of a repeated query key (labels[]=a&labels[]=b), decoded.
    QStringList queryValues(const QString &key) const;
    QString queryValue(const QString &key) const;
};

// What the simulator sends back.
struct SimResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers; // sent besides Content-Type and Content-Length (unless one
                                                  // is a Content-Length or Transfer-Encoding)

    static SimResponse json(const QJsonValue &value, int status = 200);
    static SimResponse raw(const QByteArray &body, int status, const QByteArray &contentType);
    static SimResponse empty(int status = 200);
    // {"error": message}, the real server's shape for most failures.
    static SimResponse error(int status, const QString &message);
};

// A scripted misbehaviour for the requests that match it.
struct SimFault {
    enum class Kind {
        Answer,    // send `response` instead of the route's answer
        Delay,     // answer normally, but only after `delayMs`
        Drop,      // close the connection without answering (Qt's client re-sends an idempotent
                   // request once on a dropped connection: drop every time to be seen)
        Malformed, // 200 with a body that is not JSON
        Trickle,   // answer normally, the head at once and then the body a byte every `delayMs`
    };
    Kind kind = Kind::Answer;
    SimResponse response;
    int delayMs = 0;

    static SimFault answer(const SimResponse &r) { return {Kind::Answer, r, 0}; }
    static SimFault status(int status, const QByteArray &body = {}) {
        return {Kind::Answer, SimResponse::raw(body, status, "application/json; charset=utf-8"), 0};
    }
    static SimFault delay(int ms) { return {Kind::Delay, {}, ms}; }
    static SimFault drop() { return {Kind::Drop, {}, 0}; }
    static SimFault malformed() { return {Kind::Malformed, {}, 0}; }
    static SimFault trickle(int msPerByte) { return {Kind::Trickle, {}, msPerByte}; }
    // 429 with "Retry-After: {retryAfter}", the real server's rate limit.
    static SimFault tooManyRequests(const QByteArray &retryAfter) {
        SimResponse r = SimResponse::error(429, QStringLiteral("Too many requests"));
        r.headers.append({QByteArrayLiteral("Retry-After"), retryAfter});
        return {Kind::Answer, r, 0};
    }
};

Q_DECLARE_METATYPE(SimFault)
