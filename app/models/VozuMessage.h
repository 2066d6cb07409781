#pragma once
#include "Attachment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// One message of a conversation, from a REST page or a "message.created" event, or a local
// placeholder (negative id) while a send is in flight. Reading never rejects a record: every
// field has a default and numbers may arrive as text.
struct VozuMessage {
    enum Type { Incoming = 0, Outgoing = 1, Activity = 2, Template = 3 };

    qint64 id = 0;
    QString content;
    int messageType = Incoming;
    bool isPrivate = false;
    qint64 createdAt = 0; // seconds since the epoch; 0 is "no time"
    QString senderName;
    QString status = QStringLiteral("sent");
    QList<Attachment> attachments;

    static VozuMessage fromJson(const QJsonObject &obj);

    // As json::intOrText, and the words "incoming", "outgoing", "activity", "template" give 0..3.
    static int toMessageType(const QJsonValue &v);
    // A page of records as the timeline shows it: records that are not objects and messages with
    // neither text nor attachments are left out, the rest sorted by id, oldest first.
    static QList<VozuMessage> parse(const QJsonArray &records);

    VozuMessage withStatus(const QString &newStatus) const;

    // The id is the message's identity: a status change or an edit is still the same message.
    bool operator==(const VozuMessage &other) const { return id == other.id; }
};
