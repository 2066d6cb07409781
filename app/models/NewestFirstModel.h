#pragma once
#include <QAbstractProxyModel>
#include <QPointer>
#include <QQmlEngine>

// A list model seen from its end: row 0 is the source's last row. The timeline keeps messages
// oldest first, while a bottom-to-top list wants the newest as item 0; the rows are mapped, not
// copied, and every insert, removal and change is forwarded as the matching mirrored change, so
// the list keeps its delegates and scroll position.
class NewestFirstModel : public QAbstractProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *source READ sourceModel WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit NewestFirstModel(QObject *parent = nullptr);

    void setSource(QAbstractItemModel *source);
    void setSourceModel(QAbstractItemModel *source) override;
    int count() const { return rowCount(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceChanged();
    void countChanged();

private:
    int mirror(int row) const { return sourceRows() - 1 - row; }
    int sourceRows() const;

    QList<QMetaObject::Connection> m_connections;
};
