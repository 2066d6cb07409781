#pragma once
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One broadcast of the live channel: the event name (never empty, e.g. "message.created") and
// its payload, an empty object when the server sent none.
struct CableEvent {
    QString event;
    QJsonObject data;

    bool operator==(const CableEvent &) const = default;
};
Q_DECLARE_METATYPE(CableEvent)
