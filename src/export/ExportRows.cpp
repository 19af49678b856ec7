/*
 * Turns column names into the field positions that value() takes, so that a column the rows lack
 * ends in an ExportError and never in an index of -1.
 */
#include "export/ExportRows.h"

#include "export/ExportError.h"

namespace consumo {

QList<int> ExportRows::fieldIndexes(const QList<ExportColumn> &columns) const
{
    const QStringList names = fieldNames();
    QList<int> indexes;
    for (const ExportColumn &c : columns) {
        int found = -1;
        // The first match wins when names differ only in case.
        for (int i = 0; i < names.size() && found < 0; ++i) {
            if (names.at(i).compare(c.field, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0)
            throw ExportError(QStringLiteral("A coluna %1 não está entre os campos do resultado exportado.").arg(c.field));
        indexes.append(found);
    }
    return indexes;
}

} // namespace consumo
