#pragma once
#include "VozuMessage.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <QSet>
#include <QString>

// The timeline of one conversation, oldest first, as bubbles. Every change is applied in place
// (an older page is one insert at the top, a live message one insert at the end, a confirmed
// placeholder one dataChanged) so the view keeps its delegates and scroll position. A bubble
// takes the whole record and renders its text itself, only once it is built.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // qint64: server id; negative for a placeholder in flight
        KindRole,                  // QString: "incoming", "outgoing", "activity" or "private"
        StatusRole,                // QString: delivery status ("sent", "delivered", "read", "failed"...)
        MessageRole,               // VozuMessage: the whole record, for the bubble drawn in C++
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<VozuMessage> &messages() const { return m_rows; }
    VozuMessage message(int row) const { return m_rows.value(row); }
    bool contains(qint64 id) const { return m_ids.contains(id); }
    // -1 when absent. Placeholders and live messages sit at the end, so the search starts there.
    int rowOf(qint64 id) const;

    // Replaces the timeline with `messages` (ids unique): rows missing from it are removed, new
    // ones inserted where they belong and changed ones updated; kept rows are not touched.
    void setMessages(const QList<VozuMessage> &messages);
    void prepend(const QList<VozuMessage> &older);
    void append(const VozuMessage &message);
    // Puts `message` in the place of the row holding `id`; false when there is none.
    bool replace(qint64 id, const VozuMessage &message);
    bool remove(qint64 id);

    static QString kindOf(const VozuMessage &m);

    // The server the records come from: an attachment whose address safeRemoteUrl refuses for it
    // is kept with an empty address, which the bubble shows as a file it cannot fetch.
    void setServerUrl(const QString &baseUrl) { m_serverUrl = baseUrl; }

Q_SIGNALS:
    void countChanged();

private:
    void insertRows(int row, const QList<VozuMessage> &messages);
    void removeRowRange(int first, int last);
    static bool sameContent(const VozuMessage &a, const VozuMessage &b);
    VozuMessage screened(VozuMessage m) const;
    QList<VozuMessage> screened(QList<VozuMessage> messages) const;

    QList<VozuMessage> m_rows;
    QSet<qint64> m_ids;
    QString m_serverUrl;
};
