/*
 * Answers the report engine's row and field questions straight from the bound query and keeps no
 * rows of its own.
 */
#include "errors/QueryRowSource.h"

#include "data/Query.h"

namespace consumo {

int QueryRowSource::rowCount() const { return m_query.rowCount(); }

QStringList QueryRowSource::fieldNames() const
{
    QStringList names;
    for (int c = 0; c < m_query.fieldCount(); ++c)
        names << m_query.fieldName(c);
    return names;
}

QVariant QueryRowSource::value(int row, int field) const
{
    // With 3 rows, row 3 or row -1 yields an invalid QVariant and never reaches the query.
    if (row < 0 || row >= m_query.rowCount() || field < 0 || field >= m_query.fieldCount())
        return QVariant();
    return m_query.value(row, field);
}

int QueryRowSource::fieldIndex(const QString &name) const { return m_query.fieldIndex(name); }

} // namespace consumo
