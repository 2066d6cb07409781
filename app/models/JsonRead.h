#pragma once
#include "services/RequestError.h"

#include <QJsonValue>
#include <QString>
#include <string>

// A stored or received record whose shape is not the one we can read.
class JsonFormatError : public RequestError {
public:
    explicit JsonFormatError(const char *what)
        : RequestError(Kind::BadAnswer, QString::fromUtf8(what)) {}
    explicit JsonFormatError(const std::string &what)
        : JsonFormatError(what.c_str()) {}
};

namespace json {
// Text form of any JSON value, as the stored formats ask for: strings as they are,
// integral numbers without a fraction, booleans as "true"/"false", null/undefined as empty.
QString text(const QJsonValue &v);
// An integer, or JsonFormatError when the value is not an integral number.
qint64 integer(const QJsonValue &v, const char *what);
} // namespace json
