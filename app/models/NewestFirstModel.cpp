/*
 * Presents a source list in reverse order, computing each row as mirror(row) = sourceRows() - 1 -
 * row and holding no rows of its own. setSourceModel drops the old connections and wires the
 * source's change signals to the matching begin/end pairs, translating row ranges through the
 * mirror. Moves, layout changes and resets all become a full reset here. count follows rowCount,
 * and countChanged is emitted after every structural change. Only top-level rows and column 0 are
 * exposed; insertions, removals and data changes under a valid parent are ignored.
 */
#include "NewestFirstModel.h"

NewestFirstModel::NewestFirstModel(QObject *parent)
    : QAbstractProxyModel(parent) {}

void NewestFirstModel::setSource(QAbstractItemModel *source) {
    // Setting the same source again returns before any reset or sourceChanged.
    if (source == sourceModel())
        return;
    setSourceModel(source);
    Q_EMIT sourceChanged();
}

int NewestFirstModel::sourceRows() const {
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

void NewestFirstModel::setSourceModel(QAbstractItemModel *source) {
    // The reset brackets the switch, so views drop every index into the old source before it is
    // replaced.
    beginResetModel();
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Before an insertion the source still has n rows; rows first..last arrive, so in the
        // mirror they land at n - first .. n - first + (last - first).
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex &parent, int first, int last) {
                                     if (parent.isValid())
                                         return;
                                     // Example: the source has 5 rows and inserts at 2..3, so at =
                                     // 3 and mirror rows 3..4 open. With 7 rows, source rows 2 and
                                     // 3 then map to 7-1-2=4 and 7-1-3=3.
                                     const int at = sourceRows() - first;
                                     beginInsertRows({}, at, at + last - first);
                                 });
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &parent) {
                                     if (parent.isValid())
                                         return;
                                     endInsertRows();
                                     Q_EMIT countChanged();
                                 });
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &parent, int first, int last) {
                                     if (parent.isValid())
                                         return;
                                     // The source still has all its rows here, so mirror uses the
                                     // old count, and the last source row maps to the lower mirror
                                     // row. Example: with 5 rows, removing 1..2 removes mirror
                                     // rows 2..3.
                                     beginRemoveRows({}, mirror(last), mirror(first));
                                 });
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex &parent) {
                                     if (parent.isValid())
                                         return;
                                     endRemoveRows();
                                     Q_EMIT countChanged();
                                 });
        m_connections << connect(
            source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                if (topLeft.parent().isValid())
                    return;
                // The corners are swapped so the top-left index keeps the smaller row. Only column
                // 0 is reported, whatever columns changed in the source.
                Q_EMIT dataChanged(index(mirror(bottomRight.row()), 0), index(mirror(topLeft.row()), 0),
                                   roles);
            });
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                 [this] { beginResetModel(); });
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            endResetModel();
            Q_EMIT countChanged();
        });
        // Moves and layout changes are not worth mirroring row by row: the message model never
        // makes them, and a reset is always correct.
        m_connections << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                 [this] { beginResetModel(); });
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
            endResetModel();
            Q_EMIT countChanged();
        });
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                 [this] { beginResetModel(); });
        m_connections << connect(source, &QAbstractItemModel::rowsMoved, this, [this] {
            endResetModel();
            Q_EMIT countChanged();
        });
    }
    endResetModel();
    Q_EMIT countChanged();
}

QModelIndex NewestFirstModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column != 0)
        return {};
    return createIndex(row, column);
}

QModelIndex NewestFirstModel::parent(const QModelIndex &) const {
    return {};
}

int NewestFirstModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : sourceRows();
}

int NewestFirstModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() || !sourceModel() ? 0 : 1;
}

QModelIndex NewestFirstModel::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    // mirror is its own inverse, so the same formula maps in both directions.
    return sourceModel()->index(mirror(proxyIndex.row()), proxyIndex.column());
}

QModelIndex NewestFirstModel::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return {};
    return index(mirror(sourceIndex.row()), sourceIndex.column());
}

QHash<int, QByteArray> NewestFirstModel::roleNames() const {
    // Role names come from the source, so delegates use the same names the source defines.
    return sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
}
