#pragma once
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QQmlEngine>
#include <QVariant>
#include <functional>

// Server records keyed by id, in server order. A new answer is merged into the rows already
// shown: unchanged rows stay untouched, changed ones get dataChanged, moved ones a move, and
// only new or vanished records are inserted or removed, so a view keeps its delegates, scroll
// position and current row across reloads.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RecordListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;

    int count() const { return int(m_rows.size()); }
    QJsonObject record(int row) const { return m_rows.value(row); }
    QList<QJsonObject> records() const { return m_rows; }
    // The row of the record with this id; -1 when none.
    Q_INVOKABLE int rowOfId(qint64 id) const;

    // Merges a new answer in place (see the class comment). Records without an id are skipped;
    // of a repeated id only the first is kept.
    void merge(const QJsonArray &records);

    // A record's key: its "id" as a number (a fraction truncated), else 0 (no key).
    static qint64 idOf(const QJsonObject &record);

Q_SIGNALS:
    void countChanged();

protected:
    // The rows in their current order, for the readers of the subclasses.
    const QList<QJsonObject> &rows() const { return m_rows; }

private:
    int rowOf(qint64 id, int from) const;

    QList<QJsonObject> m_rows;
};

// A RecordListModel whose roles a screen declares: each a name and how it is read from the
// record. "recordId" (the key) and "record" (the whole record) are always there.
class DeclaredListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list screen's own")
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const QJsonObject &)> read;
    };

    explicit DeclaredListModel(QList<Role> roles, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The role's number by name; -1 when not declared.
    int roleOf(const QByteArray &name) const;
    // A role read from outside the record changed for the record with this id.
    void refresh(qint64 id);

    enum : int { IdRole = Qt::UserRole + 1, RecordRole, FirstDeclaredRole };

private:
    QList<Role> m_roles;
};
