/*
 * Turns a column name into its number by a linear, case-blind search on every call; of two names
 * differing only in case, the first wins.
 */
#include "engine/RowSource.h"

namespace consumo {

int RowSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RowSource::value(int row, const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0 || !hasRow(row))
        return {};
    return value(row, column);
}

} // namespace consumo
