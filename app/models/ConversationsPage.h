#pragma once
#include <QJsonArray>
#include <QJsonObject>

// One answer of the conversation list: the records and the server's counts for the three
// assignee types under the same status, label and team filters.
struct ConversationsPage {
    QJsonArray payload;
    QJsonObject meta;

    // "data"."payload" and "data"."meta", each empty when absent. Throws JsonFormatError when
    // a member is present with another type.
    static ConversationsPage fromJson(const QJsonObject &answer);

    qint64 mine() const { return count("mine_count"); }
    qint64 unassigned() const { return count("unassigned_count"); }
    qint64 all() const { return count("all_count"); }

private:
    qint64 count(const char *key) const; // 0 when absent or not a number
};
