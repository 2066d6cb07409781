#pragma once
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

// JSON whose object members are written in the order given. QJsonObject sorts its keys,
// but the stored server list and the request bodies have a fixed member order.
class OrderedJson {
public:
    using Member = std::pair<QString, OrderedJson>;

    OrderedJson(const QJsonValue &v = {})
        : m_value(v) {}
    OrderedJson(const QString &s)
        : m_value(s) {}
    OrderedJson(qint64 n)
        : m_value(n) {}
    OrderedJson(int n)
        : m_value(n) {}
    OrderedJson(bool b)
        : m_value(b) {}

    static OrderedJson object(QList<Member> members);
    static OrderedJson array(QList<OrderedJson> items);

    QByteArray toJson() const;

private:
    enum class Kind { Value, Object, Array };
    void write(QByteArray &out) const;

    Kind m_kind = Kind::Value;
    QJsonValue m_value;
    QList<Member> m_members;
    QList<OrderedJson> m_items;
};
