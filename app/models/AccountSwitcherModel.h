#pragma once
#include <QAbstractListModel>
#include <QQmlEngine>

// The rows of the account switcher for a search text: the server record's accounts whose name
// contains it (trimmed, any case), in stored order, the current one marked.
class AccountSwitcherModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // [{id, name, role}], as the workspace gives its server record's accounts.
    Q_PROPERTY(QVariantList accounts READ accounts WRITE setAccounts NOTIFY accountsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(double current READ currentValue WRITE setCurrentValue NOTIFY currentChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        AccountIdRole = Qt::UserRole + 1, // double
        NameRole,                         // QString
        DetailRole,                       // "Conta #{id}", then " · {role}" when it has one
        CurrentRole,                      // bool
    };

    struct Row {
        qint64 id = 0;
        QString name;
        QString detail;
    };

    explicit AccountSwitcherModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList accounts() const { return m_accounts; }
    void setAccounts(const QVariantList &accounts);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    double currentValue() const { return double(m_current); }
    void setCurrentValue(double current);
    int count() const { return int(m_rows.size()); }
    // The account shown at `row`; 0 past the rows.
    Q_INVOKABLE double accountIdAt(int row) const;

    static QList<Row> rowsFor(const QVariantList &accounts, const QString &query);

Q_SIGNALS:
    void accountsChanged();
    void queryChanged();
    void currentChanged();
    void countChanged();

private:
    void rebuild();

    QVariantList m_accounts;
    QString m_query;
    qint64 m_current = 0;
    QList<Row> m_rows;
};
