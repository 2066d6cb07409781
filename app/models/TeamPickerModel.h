#pragma once
#include <QAbstractListModel>
#include <QJsonArray>
#include <QQmlEngine>

// The rows of the team picker for a search text: "Sem fila" and "Todas as filas" while the
// search is empty, then the teams whose name contains it, in the given order.
class TeamPickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList teams READ teams WRITE setTeams NOTIFY teamsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The filter in effect (see ConversationsScreen::teamFilter); its row is marked current.
    Q_PROPERTY(double current READ currentValue WRITE setCurrentValue NOTIFY currentChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // double: the filter value the row sets
        LabelRole,                    // QString
        IconRole,                     // QString: "person_off", "all_inbox" or "group"
        CurrentRole,                  // bool: the value is the filter in effect
    };

    explicit TeamPickerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList teams() const { return m_teams.toVariantList(); }
    void setTeams(const QVariantList &teams);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    qint64 current() const { return m_current; }
    void setCurrent(qint64 current);
    double currentValue() const { return double(m_current); }
    void setCurrentValue(double current) { setCurrent(qint64(current)); }
    int count() const { return int(m_rows.size()); }

    struct Row {
        qint64 value = 0;
        QString label;
        QString icon;
    };
    static QList<Row> rowsFor(const QJsonArray &teams, const QString &query);

Q_SIGNALS:
    void teamsChanged();
    void queryChanged();
    void currentChanged();
    void countChanged();

private:
    void rebuild();

    QJsonArray m_teams;
    QString m_query;
    qint64 m_current = 0;
    QList<Row> m_rows;
};
