#include "RecordFilterModel.h"

RecordFilterModel::RecordFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &RecordFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RecordFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &RecordFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &RecordFilterModel::countChanged);
}

QString RecordFilterModel::folded(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

void RecordFilterModel::setQuery(const QString &query) {
    if (m_query == query)
        return;
    m_query = query;
    m_words = folded(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    invalidateFilter();
    Q_EMIT queryChanged();
    Q_EMIT countChanged();
}

void RecordFilterModel::setSearchRoles(const QByteArrayList &roles) {
    m_searchRoles = roles;
    invalidateFilter();
    Q_EMIT countChanged();
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (m_words.isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QHash<int, QByteArray> names = source->roleNames();
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    QString haystack;
    for (const QByteArray &role : m_searchRoles) {
        const int number = names.key(role, -1);
        if (number >= 0)
            haystack += folded(index.data(number).toString()) + QLatin1Char('\n');
    }
    for (const QString &word : m_words)
        if (!haystack.contains(word))
            return false;
    return true;
}
