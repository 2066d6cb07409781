/*
 * Filters a source list by checking each folded query word against a text built for each row from
 * the searched roles. filterAcceptsRow gets that text from haystack, which builds it lazily and
 * keeps it in m_haystacks. setSourceModel and setSearchRoles clear that cache, and the source's
 * change signals drop stale entries before the proxy filters again.
 */
#include "RecordFilterModel.h"

RecordFilterModel::RecordFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent) {
    // count is rowCount, so each signal that can change the proxy's row count also sends
    // countChanged.
    connect(this, &QAbstractItemModel::rowsInserted, this, &RecordFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RecordFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &RecordFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &RecordFilterModel::countChanged);
}

QString RecordFilterModel::folded(const QString &text) {
    // Form D splits "ã" into "a" plus a combining tilde. Dropping the non-spacing marks leaves
    // "a", and case folding then makes "João" and "joao" equal.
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
    // Example: "  João  Silva" gives the words "joao" and "silva". SkipEmptyParts drops the empty
    // pieces that repeated blanks would make.
    m_words = folded(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    invalidateFilter();
    Q_EMIT queryChanged();
    Q_EMIT countChanged();
}

void RecordFilterModel::setSearchRoles(const QByteArrayList &roles) {
    m_searchRoles = roles;
    // Role numbers are resolved by name together with the haystacks, so both are dropped and
    // rebuilt for the new roles.
    forgetAll();
    invalidateFilter();
    Q_EMIT countChanged();
}

void RecordFilterModel::setSourceModel(QAbstractItemModel *source) {
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    forgetAll();
    // Connected before the proxy's own handlers, which filter the changed rows again: the kept
    // text must be gone by then.
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) { forget(from.row(), to.row()); });
        connect(source, &QAbstractItemModel::rowsInserted, this, &RecordFilterModel::forgetAll);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &RecordFilterModel::forgetAll);
        connect(source, &QAbstractItemModel::rowsMoved, this, &RecordFilterModel::forgetAll);
        connect(source, &QAbstractItemModel::modelReset, this, &RecordFilterModel::forgetAll);
        connect(source, &QAbstractItemModel::layoutChanged, this, &RecordFilterModel::forgetAll);
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void RecordFilterModel::forget(int first, int last) {
    // Clamps to the rows already cached. Rows past the vector's end hold nothing to drop.
    for (int row = std::max(first, 0); row <= last && row < int(m_haystacks.size()); ++row)
        m_haystacks[size_t(row)].reset();
}

void RecordFilterModel::forgetAll() {
    m_haystacks.clear();
    m_rolesKnown = false;
}

const QString &RecordFilterModel::haystack(int sourceRow) const {
    const QAbstractItemModel *source = sourceModel();
    if (!m_rolesKnown) {
        const QHash<int, QByteArray> names = source->roleNames();
        m_roleNumbers.clear();
        for (const QByteArray &role : m_searchRoles)
            if (const int number = names.key(role, -1); number >= 0)
                m_roleNumbers.append(number);
        m_rolesKnown = true;
    }
    // When the row count differs, every entry is reset to empty and rows are rebuilt on demand.
    if (m_haystacks.size() != size_t(source->rowCount()))
        m_haystacks.assign(size_t(source->rowCount()), std::nullopt);
    std::optional<QString> &kept = m_haystacks[size_t(sourceRow)];
    if (!kept) {
        const QModelIndex index = source->index(sourceRow, 0);
        QString text;
        for (const int number : std::as_const(m_roleNumbers))
            text += folded(index.data(number).toString()) + QLatin1Char('\n');
        kept = std::move(text);
    }
    return *kept;
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    // With no words every row passes, before the source or the parent is checked.
    if (m_words.isEmpty())
        return true;
    if (!sourceModel() || sourceParent.isValid())
        return false;
    const QString &text = haystack(sourceRow);
    for (const QString &word : m_words)
        if (!text.contains(word))
            return false;
    return true;
}
