/*
 * Holds server records as JSON objects keyed by idOf and reconciles each new answer with the shown
 * rows in merge. merge first removes rows whose id the answer lacks. It then walks the answer in
 * order, inserting runs of new records, moving existing ones up into place and replacing those
 * whose content differs. DeclaredListModel shows the rows through fixed id and record roles plus
 * roles read by screen-supplied functions.
 */
#include "RecordListModel.h"
#include "JsonRead.h"

#include <QSet>

RecordListModel::RecordListModel(QObject *parent)
    : QAbstractListModel(parent) {}

int RecordListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

qint64 RecordListModel::idOf(const QJsonObject &record) {
    return json::intOr(record.value(QLatin1String("id")));
}

int RecordListModel::rowOf(qint64 id, int from) const {
    for (int i = from; i < m_rows.size(); ++i)
        if (idOf(m_rows.at(i)) == id)
            return i;
    return -1;
}

int RecordListModel::rowOfId(qint64 id) const {
    // Id 0 means no key, so it is never looked up.
    return id == 0 ? -1 : rowOf(id, 0);
}

void RecordListModel::merge(const QJsonArray &records) {
    QList<QJsonObject> incoming;
    QSet<qint64> ids;
    for (const QJsonValue &v : records) {
        const QJsonObject r = v.toObject();
        const qint64 id = idOf(r);
        // Example: ids 5, 0, 7, 5 keep 5 and 7, in that order.
        if (id == 0 || ids.contains(id))
            continue;
        ids.insert(id);
        incoming.append(r);
    }
    const int before = count();

    // Vanished records first, one signal per contiguous run, so what stays only moves.
    for (int end = count() - 1; end >= 0;) {
        if (ids.contains(idOf(m_rows.at(end)))) {
            --end;
            continue;
        }
        int first = end;
        while (first > 0 && !ids.contains(idOf(m_rows.at(first - 1))))
            --first;
        beginRemoveRows({}, first, end);
        m_rows.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }

    QSet<qint64> present;
    present.reserve(m_rows.size());
    for (const QJsonObject &r : std::as_const(m_rows))
        present.insert(idOf(r));
    // After the removals every remaining row is in incoming. Rows 0 to i-1 already equal
    // incoming[0..i-1], so row i is either new or found at or after i.
    for (int i = 0; i < incoming.size(); ++i) {
        const QJsonObject &r = incoming.at(i);
        if (!present.contains(idOf(r))) {
            // New records side by side arrive as one insertion: a first load of hundreds is one
            // signal to the views, not hundreds.
            int end = i;
            while (end + 1 < incoming.size() && !present.contains(idOf(incoming.at(end + 1))))
                ++end;
            beginInsertRows({}, i, end);
            for (int k = i; k <= end; ++k)
                m_rows.insert(k, incoming.at(k));
            endInsertRows();
            i = end;
            continue;
        }
        const int found = rowOf(idOf(r), i);
        // found is never below i, because the rows before i already hold the earlier incoming
        // records.
        if (found > i) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
        }
        // Whole objects are compared, so an identical row sends no signal.
        if (m_rows.at(i) != r) {
            m_rows[i] = r;
            Q_EMIT dataChanged(index(i), index(i));
        }
    }

    if (count() != before)
        Q_EMIT countChanged();
}

DeclaredListModel::DeclaredListModel(QList<Role> roles, QObject *parent)
    : RecordListModel(parent)
    , m_roles(std::move(roles)) {}

QVariant DeclaredListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject &r = rows().at(index.row());
    if (role == IdRole)
        return idOf(r);
    if (role == RecordRole)
        return r.toVariantMap();
    // Declared roles are numbered from FirstDeclaredRole, in the order given to the constructor.
    const int declared = role - FirstDeclaredRole;
    if (declared < 0 || declared >= m_roles.size())
        return {};
    return m_roles.at(declared).read(r);
}

QHash<int, QByteArray> DeclaredListModel::roleNames() const {
    QHash<int, QByteArray> names{{IdRole, "recordId"}, {RecordRole, "record"}};
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(FirstDeclaredRole + i, m_roles.at(i).name);
    return names;
}

int DeclaredListModel::roleOf(const QByteArray &name) const {
    const QHash<int, QByteArray> names = roleNames();
    return names.key(name, -1);
}

void DeclaredListModel::refresh(qint64 id) {
    if (const int row = rowOfId(id); row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}
