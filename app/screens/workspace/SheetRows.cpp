/*
 * Steps through a sheet's row list in the direction of `by`, skipping headings, and gives -1 at
 * either end or for a zero step.
 */
#include "SheetRows.h"

#include <QVariantMap>

bool SheetRows::pickable(const QVariantList &rows, int index) {
    return index >= 0 && index < rows.size() &&
           rows.at(index).toMap().value(QStringLiteral("kind")).toString() == QLatin1String("row");
}

int SheetRows::next(const QVariantList &rows, int from, int by) {
    if (by == 0)
        return -1;
    for (int i = from + by; i >= 0 && i < rows.size(); i += by)
        if (pickable(rows, i))
            return i;
    return -1;
}
