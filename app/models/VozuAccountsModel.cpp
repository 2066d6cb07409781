/*
 * Exposes the held accounts to QML as a flat list model. setAccounts reconciles a new list against
 * the held one, so views keep the rows that did not change.
 */
#include "VozuAccountsModel.h"

VozuAccountsModel::VozuAccountsModel(QObject *parent)
    : QAbstractListModel(parent) {}

int VozuAccountsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant VozuAccountsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const VozuAccount &a = m_accounts.at(index.row());
    switch (role) {
    case AccountIdRole:
        return a.id;
    case NameRole:
    // The display role also gives the name, so a view using the default role shows it.
    case Qt::DisplayRole:
        return a.name;
    case AccountRoleRole:
        return a.role;
    default:
        return {};
    }
}

QHash<int, QByteArray> VozuAccountsModel::roleNames() const {
    return {{AccountIdRole, "accountId"}, {NameRole, "name"}, {AccountRoleRole, "accountRole"}};
}

void VozuAccountsModel::setAccounts(const QList<VozuAccount> &accounts) {
    // With 5 held and 3 new, rows 3..4 are removed first and rows 0..2 are then compared one by
    // one. With 2 held and 4 new, rows 0..1 are compared and rows 2..3 are inserted.
    const int before = count();
    const int common = int(std::min(m_accounts.size(), accounts.size()));
    if (accounts.size() < m_accounts.size()) {
        beginRemoveRows({}, common, before - 1);
        m_accounts.resize(common);
        endRemoveRows();
    }
    for (int i = 0; i < common; ++i) {
        if (m_accounts.at(i) == accounts.at(i))
            continue;
        m_accounts[i] = accounts.at(i);
        Q_EMIT dataChanged(index(i), index(i));
    }
    if (accounts.size() > m_accounts.size()) {
        beginInsertRows({}, common, int(accounts.size()) - 1);
        m_accounts.append(accounts.mid(common));
        endInsertRows();
    }
    // Replacing rows in place leaves the count alone, so countChanged is only for removals and
    // insertions.
    if (count() != before)
        Q_EMIT countChanged();
}
