#pragma once
#include <QByteArrayList>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QString>
#include <optional>
#include <vector>

// The rows of a list whose searched roles hold the query: every blank-separated word of it, in
// any role, ignoring case and accents ("joao" finds "João"). An empty query keeps every row.
class RecordFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list screen's own")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RecordFilterModel(QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return rowCount(); }
    // The roles the query is looked for in, by name.
    void setSearchRoles(const QByteArrayList &roles);
    void setSourceModel(QAbstractItemModel *source) override;

    // Lower case without accents, for comparing what the agent types with what the server holds.
    static QString folded(const QString &text);

Q_SIGNALS:
    void queryChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // A row's searched roles, folded and joined; made when the row is first searched and kept
    // until it changes, so a keystroke only compares.
    const QString &haystack(int sourceRow) const;
    void forget(int first, int last);
    void forgetAll();

    QString m_query;
    QStringList m_words;
    QByteArrayList m_searchRoles;
    mutable QList<int> m_roleNumbers; // of m_searchRoles in the source; made with the haystacks
    mutable bool m_rolesKnown = false;
    mutable std::vector<std::optional<QString>> m_haystacks;
};
