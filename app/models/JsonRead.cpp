/*
 * Turns QJsonValues into text and 64-bit integers under three policies: strict for stored records
 * (integer throws), lenient for server answers (integral and intOr truncate or give none), and
 * lenient with decimal text as well (intOrText). recordId builds on integral and also refuses ids
 * that are not above zero.
 */
#include "JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace json {

QString text(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 9e15 every integer is exactly representable, so the cast loses nothing and 42.0
        // gives "42"; 2.5, or a value that large, takes the 17-digit 'g' form instead.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

namespace {
// Beyond ±2^63 there is no integer to truncate to, and the cast would be undefined.
bool fitsInt64(double d) {
    return std::isfinite(d) && std::fabs(d) < 9.2e18;
}
} // namespace

qint64 integer(const QJsonValue &v, const char *what) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        // toInteger keeps the exact value of integers above 2^53 that the parser stored as such.
        if (fitsInt64(d) && std::trunc(d) == d)
            return v.toInteger(static_cast<qint64>(d));
    }
    throw JsonFormatError(std::string(what) + " is not an integer");
}

std::optional<qint64> integral(const QJsonValue &v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!fitsInt64(d))
            return std::nullopt;
        // Truncation is toward zero: 2.7 gives 2 and -2.7 gives -2. toInteger returns the exact
        // stored integer when the value is one, and the truncated fallback otherwise.
        return v.toInteger(static_cast<qint64>(std::trunc(d)));
    }
    return std::nullopt;
}

std::optional<qint64> recordId(const QJsonValue &v) {
    const std::optional<qint64> id = integral(v);
    return id && *id > 0 ? id : std::nullopt;
}

qint64 intOr(const QJsonValue &v, qint64 fallback) {
    return integral(v).value_or(fallback);
}

qint64 intOrText(const QJsonValue &v, qint64 fallback) {
    if (v.isString()) {
        bool ok = false;
        // "12" reads as 12; "12abc", an empty string or an out-of-range number give the fallback,
        // with no retry through intOr.
        const qint64 n = v.toString().toLongLong(&ok, 10);
        return ok ? n : fallback;
    }
    return intOr(v, fallback);
}

} // namespace json
