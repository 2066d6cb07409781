#pragma once
#include <QJsonValue>
#include <QString>
#include <stdexcept>

// A stored or received record whose shape is not the one we can read.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {
// Text form of any JSON value, as the stored formats ask for: strings as they are,
// integral numbers without a fraction, booleans as "true"/"false", null/undefined as empty.
QString text(const QJsonValue &v);
// An integer, or JsonFormatError when the value is not an integral number.
qint64 integer(const QJsonValue &v, const char *what);
} // namespace json
