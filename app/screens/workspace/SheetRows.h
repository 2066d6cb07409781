#pragma once
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The keyboard's walk over a sheet's rows, between which headings stand: rows are
// {kind: "row" | "heading", …} and only a "row" is picked.
class SheetRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SheetRows(QObject *parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE static bool pickable(const QVariantList &rows, int index);
    // The first row that can be picked; -1 when there is none.
    Q_INVOKABLE static int first(const QVariantList &rows) { return next(rows, -1, 1); }
    // The next row that can be picked from `from` on, `by` 1 down or -1 up; -1 when there is none.
    Q_INVOKABLE static int next(const QVariantList &rows, int from, int by);
};
