#pragma once
#include "ConversationListModel.h"

#include <QQmlEngine>
#include <QSortFilterProxyModel>

// What one tab shows of its loaded rows: on the "me" tab only the conversations assigned to the
// agent, and on every tab those whose sender matches the search. Neither changes the tab counts.
class ConversationFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ConversationListModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The agent whose conversations are kept; 0 keeps every row.
    Q_PROPERTY(double assigneeId READ assigneeIdValue WRITE setAssigneeIdValue NOTIFY assigneeIdChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    explicit ConversationFilterModel(QObject *parent = nullptr);

    ConversationListModel *source() const { return m_source; }
    void setSource(ConversationListModel *source);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    qint64 assigneeId() const { return m_assigneeId; }
    void setAssigneeId(qint64 id);
    double assigneeIdValue() const { return double(m_assigneeId); }
    void setAssigneeIdValue(double id) { setAssigneeId(qint64(id)); }
    int rowCount(const QModelIndex &parent = {}) const override {
        return QSortFilterProxyModel::rowCount(parent);
    }

    // The conversation `step` rows away from `id` in the order shown (Alt+Up and Alt+Down): the
    // first row going down and the last going up when `id` is not shown; 0 past either end.
    Q_INVOKABLE double neighbourId(double id, int step) const;
    // The row that shows the conversation; -1 when it is not shown.
    Q_INVOKABLE int rowOfId(double id) const;
    // The conversations shown, in the order shown (as doubles, QML's numbers).
    Q_INVOKABLE QVariantList shownIds() const;

    // The search reads the raw name, so a sender without one is not found as "Sem nome".
    static bool matches(const QJsonObject &conversation, const QString &query);

Q_SIGNALS:
    void sourceChanged();
    void queryChanged();
    void assigneeIdChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ConversationListModel *m_source = nullptr;
    QString m_query;
    qint64 m_assigneeId = 0;
};
