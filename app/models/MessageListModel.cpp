/*
 * Keeps a conversation's messages in m_rows and their ids in m_ids, so contains and rowOf's early
 * exit need no scan. Every structural change goes through insertRows or removeRowRange, which keep
 * the two in step inside the model's begin/end notifications. Incoming records are screened first,
 * clearing attachment addresses that safeRemoteUrl rejects for m_serverUrl. setMessages reconciles
 * a full page against the current rows in place; prepend, append and remove each apply one change
 * and emit countChanged, while replace keeps the count.
 */
#include "MessageListModel.h"
#include "RemoteUrl.h"

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent) {}

int MessageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The order of the tests matters: activity wins over private, and a private note is "private"
// whatever its type, so a private outgoing message is never "outgoing".
QString MessageListModel::kindOf(const VozuMessage &m) {
    if (m.messageType == VozuMessage::Activity)
        return QStringLiteral("activity");
    if (m.isPrivate)
        return QStringLiteral("private");
    if (m.messageType == VozuMessage::Outgoing || m.messageType == VozuMessage::Template)
        return QStringLiteral("outgoing");
    return QStringLiteral("incoming");
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const VozuMessage &m = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return m.id;
    case KindRole:
        return kindOf(m);
    case Qt::DisplayRole:
        return m.content;
    case StatusRole:
        return m.status;
    case MessageRole:
        return QVariant::fromValue(m);
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{IdRole, "messageId"}, {KindRole, "kind"}, {StatusRole, "status"}, {MessageRole, "message"}};
}

int MessageListModel::rowOf(qint64 id) const {
    // The set lookup answers absent ids without walking the list.
    if (!m_ids.contains(id))
        return -1;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        if (m_rows.at(i).id == id)
            return int(i);
    return -1;
}

// Only these fields count: a record that differs in no other way is left as it was, with no
// dataChanged.
bool MessageListModel::sameContent(const VozuMessage &a, const VozuMessage &b) {
    return a.id == b.id && a.content == b.content && a.messageType == b.messageType &&
           a.isPrivate == b.isPrivate && a.createdAt == b.createdAt && a.senderName == b.senderName &&
           a.status == b.status && a.attachments == b.attachments;
}

VozuMessage MessageListModel::screened(VozuMessage m) const {
    for (Attachment &a : m.attachments)
        if (safeRemoteUrl(a.url, m_serverUrl).isEmpty())
            a.url.clear();
    return m;
}

QList<VozuMessage> MessageListModel::screened(QList<VozuMessage> messages) const {
    for (VozuMessage &m : messages)
        m = screened(std::move(m));
    return messages;
}

void MessageListModel::insertRows(int row, const QList<VozuMessage> &messages) {
    if (messages.isEmpty())
        return;
    beginInsertRows({}, row, row + int(messages.size()) - 1);
    if (row == 0) {
        m_rows = messages + m_rows;
    } else {
        for (qsizetype i = 0; i < messages.size(); ++i)
            m_rows.insert(row + i, messages.at(i));
    }
    for (const VozuMessage &m : messages)
        m_ids.insert(m.id);
    endInsertRows();
}

void MessageListModel::removeRowRange(int first, int last) {
    beginRemoveRows({}, first, last);
    for (int i = first; i <= last; ++i)
        m_ids.remove(m_rows.at(i).id);
    m_rows.remove(first, last - first + 1);
    endRemoveRows();
}

void MessageListModel::setMessages(const QList<VozuMessage> &given) {
    // Screening first means the comparisons below see the cleared addresses, so an attachment
    // refused both times does not count as a change.
    const QList<VozuMessage> messages = screened(given);
    const int before = count();
    QSet<qint64> wanted;
    wanted.reserve(messages.size());
    for (const VozuMessage &m : messages)
        wanted.insert(m.id);

    // Vanished rows, in runs from the end so earlier row numbers stay valid.
    for (int i = count() - 1; i >= 0;) {
        if (wanted.contains(m_rows.at(i).id)) {
            --i;
            continue;
        }
        // Example: rows with ids [1,2,3,4,5] and wanted {1,4}. At i=4, id 5 is removed alone
        // because id 4 before it is wanted; then at i=2, first walks back to 1, so rows 1..2 go in
        // one call, leaving [1,4].
        int first = i;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).id))
            --first;
        removeRowRange(first, i);
        i = first - 1;
    }

    // The kept rows are in the new order already (both sorted by id), so a single walk inserts
    // the missing ones in runs and updates the changed ones.
    int row = 0;
    for (qsizetype i = 0; i < messages.size();) {
        if (row < count() && m_rows.at(row).id == messages.at(i).id) {
            if (!sameContent(m_rows.at(row), messages.at(i))) {
                m_rows[row] = messages.at(i);
                const QModelIndex idx = index(row);
                Q_EMIT dataChanged(idx, idx);
            }
            ++row;
            ++i;
            continue;
        }
        // The run stops at the first message already present, so a present id that is out of place
        // reaches the end == i branch below.
        qsizetype end = i;
        while (end < messages.size() && !m_ids.contains(messages.at(end).id))
            ++end;
        if (end == i) {
            // A kept row out of the new order (never for id-sorted pages): drop it here, the walk
            // inserts it again where it belongs.
            removeRowRange(row, row);
            continue;
        }
        insertRows(row, messages.mid(i, end - i));
        row += int(end - i);
        i = end;
    }
    // Any row still left past the last message is dropped, so the row count matches the page.
    if (count() > messages.size())
        removeRowRange(int(messages.size()), count() - 1);
    // countChanged fires once, against the count from before the walk, so a page that removes and
    // inserts the same number of rows emits none.
    if (count() != before)
        Q_EMIT countChanged();
}

void MessageListModel::prepend(const QList<VozuMessage> &older) {
    if (older.isEmpty())
        return;
    insertRows(0, screened(older));
    Q_EMIT countChanged();
}

void MessageListModel::append(const VozuMessage &message) {
    insertRows(count(), {screened(message)});
    Q_EMIT countChanged();
}

bool MessageListModel::replace(qint64 id, const VozuMessage &message) {
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // The set follows the new id, for example a placeholder's negative id giving way to the
    // server's, so contains and rowOf then find the row under its new id.
    m_ids.remove(id);
    m_ids.insert(message.id);
    m_rows[row] = screened(message);
    const QModelIndex idx = index(row);
    Q_EMIT dataChanged(idx, idx);
    return true;
}

bool MessageListModel::remove(qint64 id) {
    const int row = rowOf(id);
    if (row < 0)
        return false;
    removeRowRange(row, row);
    Q_EMIT countChanged();
    return true;
}
