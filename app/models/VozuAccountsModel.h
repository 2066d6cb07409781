#pragma once
#include "VozuAccount.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The accounts of one server or one profile, in the order the server listed them.
class VozuAccountsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed out by the server screens")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        AccountIdRole = Qt::UserRole + 1, // qint64: the account's id on its server
        NameRole,                         // QString: the account's name as the server has it
        AccountRoleRole,                  // QString: the agent's role there ("administrator", "agent")
    };
    Q_ENUM(Role)

    explicit VozuAccountsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_accounts.size()); }
    const QList<VozuAccount> &accounts() const { return m_accounts; }
    // Rows whose account is unchanged stay untouched; the rest are replaced.
    void setAccounts(const QList<VozuAccount> &accounts);

Q_SIGNALS:
    void countChanged();

private:
    QList<VozuAccount> m_accounts;
};
