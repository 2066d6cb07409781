/*
 * Turns a list of account maps into switcher rows for a search text. Setting the accounts or the
 * query calls rebuild, which resets the model with rowsFor's result and emits countChanged only
 * when the number of rows changed. Rows do not store whether they are current: data compares each
 * id with m_current when it is read, so changing the current account only signals CurrentRole over
 * the existing rows.
 */
#include "AccountSwitcherModel.h"

#include <QVariantMap>

AccountSwitcherModel::AccountSwitcherModel(QObject *parent)
    : QAbstractListModel(parent) {}

QList<AccountSwitcherModel::Row> AccountSwitcherModel::rowsFor(const QVariantList &accounts,
                                                               const QString &query) {
    // The query is trimmed and lower-cased once; a blank query keeps every account. For example, "
    // ana " matches "Mariana".
    const QString q = query.trimmed().toLower();
    QList<Row> rows;
    for (const QVariant &v : accounts) {
        const QVariantMap account = v.toMap();
        const QString name = account.value(QStringLiteral("name")).toString();
        if (!q.isEmpty() && !name.toLower().contains(q))
            continue;
        // A missing id reads as 0.
        const qint64 id = account.value(QStringLiteral("id")).toLongLong();
        const QString role = account.value(QStringLiteral("role")).toString();
        // Id 7 with role "administrator" gives "Conta #7 · administrator"; with no role it gives
        // "Conta #7".
        QString detail = QStringLiteral("Conta #%1").arg(id);
        if (!role.isEmpty())
            detail += QStringLiteral(" · ") + role;
        rows.append({id, name, detail});
    }
    return rows;
}

void AccountSwitcherModel::rebuild() {
    // Taken before the reset so that countChanged fires only when the size really changed.
    const int before = count();
    beginResetModel();
    m_rows = rowsFor(m_accounts, m_query);
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
}

int AccountSwitcherModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant AccountSwitcherModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case AccountIdRole:
        // Ids leave as double, QML's number type.
        return double(row.id);
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case DetailRole:
        return row.detail;
    case CurrentRole:
        // Worked out on each read, so a change of the current account needs no rebuild.
        return row.id == m_current;
    default:
        return {};
    }
}

double AccountSwitcherModel::accountIdAt(int row) const {
    // A row outside 0..count()-1 gives 0.
    return row >= 0 && row < count() ? double(m_rows.at(row).id) : 0;
}

QHash<int, QByteArray> AccountSwitcherModel::roleNames() const {
    return {
        {AccountIdRole, "accountId"}, {NameRole, "name"}, {DetailRole, "detail"}, {CurrentRole, "current"}};
}

void AccountSwitcherModel::setAccounts(const QVariantList &accounts) {
    // An equal list changes nothing, so setting the same accounts again does not reset the view.
    if (m_accounts == accounts)
        return;
    m_accounts = accounts;
    rebuild();
    Q_EMIT accountsChanged();
}

void AccountSwitcherModel::setQuery(const QString &query) {
    if (m_query == query)
        return;
    m_query = query;
    rebuild();
    Q_EMIT queryChanged();
}

void AccountSwitcherModel::setCurrentValue(double current) {
    // Compared after truncation to qint64, so 7.9 counts as the same as a current 7.
    if (qint64(current) == m_current)
        return;
    m_current = qint64(current);
    // Skipped with no rows, since index(count() - 1) would be index(-1).
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), {CurrentRole});
    Q_EMIT currentChanged();
}
