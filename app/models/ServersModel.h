#pragma once
#include "ServerConfig.h"
#include "VozuAccountsModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <memory>
#include <vector>

// The stored servers, one row each in stored order. Each row owns the model of its accounts so
// a card lists them without the view walking records.
class ServersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the servers screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1, // QString: the record's id
        HostRole,                        // QString: the host of the server's address
        AgentNameRole,                   // QString: the token owner's name, may be empty
        AccountsRole,                    // VozuAccountsModel*: the server's accounts
        UnencryptedRole,                 // bool: reached over plain http (ServerConfig::unencrypted)
    };
    Q_ENUM(Role)

    explicit ServersModel(QObject *parent = nullptr);
    ~ServersModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const ServerConfig *find(const QString &serverId) const;
    QList<ServerConfig> servers() const;
    // Matches rows by id: rows of servers still stored stay (updated in place when their record
    // changed), gone ones are removed, new ones inserted where the stored order puts them.
    void setServers(const QList<ServerConfig> &servers);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        ServerConfig server;
        std::unique_ptr<VozuAccountsModel> accounts;
    };
    void insertRow(int at, const ServerConfig &server);
    int rowOf(const QString &id, int from) const;
    std::vector<Row> m_rows;
};
