/*
 * Builds the team picker's rows from a team list and a search text, and marks the row whose value
 * is the current filter. Each change of teams or query rebuilds all rows through rowsFor with a
 * model reset. A change of current only re-sends CurrentRole for every row.
 */
#include "TeamPickerModel.h"

#include "JsonRead.h"
#include "TeamFilter.h"

#include <QJsonObject>

TeamPickerModel::TeamPickerModel(QObject *parent)
    : QAbstractListModel(parent) {
    // Building here means the two fixed rows are there before any team is set.
    rebuild();
}

QList<TeamPickerModel::Row> TeamPickerModel::rowsFor(const QJsonArray &teams, const QString &query) {
    // A team matches when its lowercased name contains the trimmed, lowercased query. A query of
    // only blanks counts as empty and shows the fixed rows.
    const QString q = query.trimmed().toLower();
    QList<Row> rows;
    if (q.isEmpty()) {
        rows.append({TeamFilter::kWithoutTeam, QStringLiteral("Sem fila"), QStringLiteral("person_off")});
        rows.append({TeamFilter::kAllTeams, QStringLiteral("Todas as filas"), QStringLiteral("all_inbox")});
    }
    for (const QJsonValue &v : teams) {
        const QJsonObject team = v.toObject();
        const QString name = team.value(QLatin1String("name")).toString();
        const std::optional<qint64> id = json::recordId(team.value(QLatin1String("id")));
        // Without an id the row would set "every team" (0) or "without a team" (-1).
        if (!id || (!q.isEmpty() && !name.toLower().contains(q)))
            continue;
        // A team with an empty name is labelled "Fila".
        rows.append({*id, name.isEmpty() ? QStringLiteral("Fila") : name, QStringLiteral("group")});
    }
    return rows;
}

void TeamPickerModel::rebuild() {
    const int before = count();
    beginResetModel();
    m_rows = rowsFor(m_teams, m_query);
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
}

int TeamPickerModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant TeamPickerModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ValueRole:
        // Returned as double, the same type the current property uses in QML.
        return double(row.value);
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case IconRole:
        return row.icon;
    case CurrentRole:
        // Compared as qint64. setCurrentValue truncates the double from QML before it reaches
        // m_current.
        return row.value == m_current;
    default:
        return {};
    }
}

QHash<int, QByteArray> TeamPickerModel::roleNames() const {
    return {{ValueRole, "value"}, {LabelRole, "label"}, {IconRole, "iconName"}, {CurrentRole, "current"}};
}

void TeamPickerModel::setTeams(const QVariantList &teams) {
    // Setting teams always rebuilds and signals, even when the list is unchanged.
    m_teams = QJsonArray::fromVariantList(teams);
    rebuild();
    Q_EMIT teamsChanged();
}

void TeamPickerModel::setQuery(const QString &query) {
    if (m_query == query)
        return;
    m_query = query;
    rebuild();
    Q_EMIT queryChanged();
}

void TeamPickerModel::setCurrent(qint64 current) {
    if (m_current == current)
        return;
    m_current = current;
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {CurrentRole});
    Q_EMIT currentChanged();
}
