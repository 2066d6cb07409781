/*
 * Lists the stored servers. Each row pairs a ServerConfig with a VozuAccountsModel that the row
 * owns, and AccountsRole hands that model to views as a pointer. setServers reconciles a new
 * stored list with the rows by id, so a server that stays keeps the same accounts model.
 */
#include "ServersModel.h"

ServersModel::ServersModel(QObject *parent)
    : QAbstractListModel(parent) {}

ServersModel::~ServersModel() = default;

int ServersModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ServersModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(size_t(index.row()));
    switch (role) {
    case ServerIdRole:
        return row.server.id;
    case HostRole:
    case Qt::DisplayRole:
        return row.server.host();
    case AgentNameRole:
        return row.server.agentName;
    case AccountsRole:
        // The pointer stays valid while its row exists. Erasing the row destroys the accounts
        // model.
        return QVariant::fromValue(row.accounts.get());
    case UnencryptedRole:
        return row.server.unencrypted();
    default:
        return {};
    }
}

QHash<int, QByteArray> ServersModel::roleNames() const {
    return {{ServerIdRole, "serverId"},
            {HostRole, "host"},
            {AgentNameRole, "agentName"},
            {AccountsRole, "accounts"},
            {UnencryptedRole, "unencrypted"}};
}

const ServerConfig *ServersModel::find(const QString &serverId) const {
    for (const Row &row : m_rows)
        if (row.server.id == serverId)
            return &row.server;
    return nullptr;
}

QList<ServerConfig> ServersModel::servers() const {
    QList<ServerConfig> out;
    out.reserve(count());
    for (const Row &row : m_rows)
        out.append(row.server);
    return out;
}

int ServersModel::rowOf(const QString &id, int from) const {
    for (int i = from; i < count(); ++i)
        if (m_rows.at(size_t(i)).server.id == id)
            return i;
    return -1;
}

void ServersModel::insertRow(int at, const ServerConfig &server) {
    beginInsertRows({}, at, at);
    // Parented to this model and also owned by the row; the unique_ptr deletes it when the row is
    // erased.
    auto accounts = std::make_unique<VozuAccountsModel>(this);
    accounts->setAccounts(server.accounts);
    m_rows.insert(m_rows.begin() + at, Row{server, std::move(accounts)});
    endInsertRows();
}

void ServersModel::setServers(const QList<ServerConfig> &servers) {
    const int before = count();
    // Invariant: rows before i already match servers[0..i-1], so the search for an id starts at i.
    for (int i = 0; i < servers.size(); ++i) {
        const ServerConfig &s = servers.at(i);
        const int found = rowOf(s.id, i);
        if (found < 0) {
            // An id not found from i onward is new and is inserted at position i.
            insertRow(i, s);
            continue;
        }
        // Rows between are servers no longer stored (or stored again further down, which the
        // store never does: ids are unique).
        if (found > i) {
            // Example: rows A B C D with stored A D remove B and C with one signal, which leaves D
            // at row 1.
            beginRemoveRows({}, i, found - 1);
            m_rows.erase(m_rows.begin() + i, m_rows.begin() + found);
            endRemoveRows();
        }
        Row &row = m_rows.at(size_t(i));
        if (row.server == s)
            continue;
        row.server = s;
        // The accounts model is updated in place, so views holding its pointer keep a live model.
        row.accounts->setAccounts(s.accounts);
        Q_EMIT dataChanged(index(i), index(i), {HostRole, AgentNameRole, UnencryptedRole});
    }
    // Rows left after the last stored server are servers no longer stored.
    if (count() > servers.size()) {
        beginRemoveRows({}, int(servers.size()), count() - 1);
        m_rows.erase(m_rows.begin() + servers.size(), m_rows.end());
        endRemoveRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
}
