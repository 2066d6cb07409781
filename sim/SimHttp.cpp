/*
 * Helpers for the simulator's request and response values. Requests get lookups into their stored
 * headers, body and query. Responses are built through raw(), which json(), empty() and error()
 * all end in, so status, body and content type are set in one place.
 */
#include "SimHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A linear scan where the first matching header wins, so later repeats of the same name are never
// returned.
QByteArray SimRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Returns Undefined on a parse error, otherwise the top-level array or object.
QJsonValue SimRequest::json() const {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue(QJsonValue::Undefined);
}

QStringList SimRequest::queryValues(const QString &key) const {
    return query.allQueryItemValues(key, QUrl::FullyDecoded);
}

QString SimRequest::queryValue(const QString &key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// A scalar cannot be a QJsonDocument root, so it is wrapped in a one-element array, serialised,
// and the outer brackets are cut off. For example, 42 becomes [42] and then 42, and a string keeps
// its quotes and escaping.
SimResponse SimResponse::json(const QJsonValue &value, int status) {
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (value.isNull())
        body = "null";
    else
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return raw(body, status, "application/json; charset=utf-8");
}

SimResponse SimResponse::raw(const QByteArray &body, int status, const QByteArray &contentType) {
    SimResponse r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

// Empty body and empty content type.
SimResponse SimResponse::empty(int status) {
    return raw({}, status, {});
}

SimResponse SimResponse::error(int status, const QString &message) {
    return json(QJsonObject{{QStringLiteral("error"), message}}, status);
}
