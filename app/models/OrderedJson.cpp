/*
 * Serialises an ordered tree of objects, arrays and scalars to compact JSON, keeping members in
 * the order given, which a QJsonObject, sorted by key, would not. Scalars and keys are formatted
 * by Qt, so their escaping and number format are Qt's own.
 */
#include "OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Qt writes scalars only inside a container: write "[v]" and keep what is between the brackets.
QByteArray scalar(const QJsonValue &v) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Example: "a" is written as ["a"], and mid(1, size - 2) keeps "a" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

OrderedJson OrderedJson::object(QList<Member> members) {
    OrderedJson j;
    j.m_kind = Kind::Object;
    j.m_members = std::move(members);
    return j;
}

OrderedJson OrderedJson::array(QList<OrderedJson> items) {
    OrderedJson j;
    j.m_kind = Kind::Array;
    j.m_items = std::move(items);
    return j;
}

QByteArray OrderedJson::toJson() const {
    QByteArray out;
    write(out);
    return out;
}

void OrderedJson::write(QByteArray &out) const {
    switch (m_kind) {
    case Kind::Value:
        out += scalar(m_value);
        return;
    case Kind::Object:
        out += '{';
        for (qsizetype i = 0; i < m_members.size(); ++i) {
            // A comma goes before every member but the first, so there is no trailing comma.
            if (i)
                out += ',';
            out += scalar(m_members[i].first);
            out += ':';
            m_members[i].second.write(out);
        }
        out += '}';
        return;
    case Kind::Array:
        out += '[';
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (i)
                out += ',';
            m_items[i].write(out);
        }
        out += ']';
        return;
    }
}
