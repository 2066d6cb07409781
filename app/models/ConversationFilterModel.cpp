/*
 * A proxy over a ConversationListModel that keeps only the rows passing the assignee filter and
 * the sender search. Changing the query or the assignee re-runs filterAcceptsRow over every source
 * row. neighbourId, rowOfId and shownIds read ids through the proxy, so they follow the order
 * shown. countChanged is tied to inserts, removals, resets and layout changes so that the QML
 * count binding refreshes.
 */
#include "ConversationFilterModel.h"

ConversationFilterModel::ConversationFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent) {
    // These are the proxy's own signals, covering every change that can alter rowCount.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &ConversationFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ConversationFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ConversationFilterModel::countChanged);
}

void ConversationFilterModel::setSource(ConversationListModel *source) {
    if (m_source == source)
        return;
    m_source = source;
    // setSourceModel resets the proxy, and that modelReset also emits countChanged.
    setSourceModel(source);
    Q_EMIT sourceChanged();
}

void ConversationFilterModel::setQuery(const QString &query) {
    if (m_query == query)
        return;
    m_query = query;
    // Re-filters every row without re-sorting; the proxy's row signals then update count.
    invalidateRowsFilter();
    Q_EMIT queryChanged();
}

void ConversationFilterModel::setAssigneeId(qint64 id) {
    if (m_assigneeId == id)
        return;
    m_assigneeId = id;
    invalidateRowsFilter();
    Q_EMIT assigneeIdChanged();
}

bool ConversationFilterModel::matches(const QJsonObject &conversation, const QString &query) {
    // A blank query keeps every row. The name and the phone number are both searched, ignoring
    // case: " 9988 " matches "+55 11 99887766".
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    const QJsonObject sender = conversation::sender(conversation);
    return sender.value(QLatin1String("name")).toString().toLower().contains(q) ||
           sender.value(QLatin1String("phone_number")).toString().toLower().contains(q);
}

bool ConversationFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    // With no source, no row is accepted.
    if (!m_source)
        return false;
    const QJsonObject c = m_source->record(sourceRow);
    // An assignee of 0 turns the filter off; otherwise a row whose assignee id differs is dropped.
    if (m_assigneeId != 0 && conversation::assigneeId(c) != m_assigneeId)
        return false;
    return matches(c, m_query);
}

double ConversationFilterModel::neighbourId(double id, int step) const {
    const int rows = rowCount();
    if (rows == 0 || step == 0)
        return 0;
    const int at = rowOfId(id);
    // With 5 rows, an id that is not shown and a step of -1 gives row 4. An id on row 2 with a
    // step of +1 gives row 3; on row 4, +1 would be row 5 and so yields 0.
    const int wanted = at < 0 ? (step > 0 ? 0 : rows - 1) : at + step;
    if (wanted < 0 || wanted >= rows)
        return 0;
    return double(data(index(wanted, 0), ConversationListModel::IdRole).toLongLong());
}

QVariantList ConversationFilterModel::shownIds() const {
    QVariantList out;
    for (int row = 0; row < rowCount(); ++row)
        out.append(double(data(index(row, 0), ConversationListModel::IdRole).toLongLong()));
    return out;
}

// A linear scan; the id is compared after truncation to qint64.
int ConversationFilterModel::rowOfId(double id) const {
    for (int row = 0; row < rowCount(); ++row)
        if (data(index(row, 0), ConversationListModel::IdRole).toLongLong() == qint64(id))
            return row;
    return -1;
}
