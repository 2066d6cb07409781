#pragma once
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

// A stored or received record whose shape is not the one we can read. The reader does not know
// where the record came from: the network client turns it into a bad answer, the store into a
// damaged record.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const char *what)
        : std::runtime_error(what) {}
    explicit JsonFormatError(const std::string &what)
        : std::runtime_error(what) {}
};

namespace json {
// Text form of any JSON value, as the stored formats ask for: strings as they are,
// integral numbers without a fraction, booleans as "true"/"false", null/undefined as empty.
QString text(const QJsonValue &v);
// Stored records, which we wrote ourselves: an integral number as its exact value, or
// JsonFormatError for anything else (text, a fraction, null).
qint64 integer(const QJsonValue &v, const char *what);
// Server answers and live events: an integer unchanged (exact beyond 2^53), another number
// truncated toward zero; none for anything else, text included, and for numbers outside 64 bits.
std::optional<qint64> integral(const QJsonValue &v);
// The id of a server record: a positive integral number, none otherwise (missing, null, text, 0).
// A row without one is never offered: acting on it would send id 0 or nothing at all.
std::optional<qint64> recordId(const QJsonValue &v);
// integral(v), or the fallback when there is none.
qint64 intOr(const QJsonValue &v, qint64 fallback = 0);
// As intOr, and decimal text read too: for the records whose numbers may arrive as text
// (messages, their attachments, the notification of a message).
qint64 intOrText(const QJsonValue &v, qint64 fallback = 0);
} // namespace json
