/*
 * Serves a query's rows to the engine; each read passes through ensureOpen first, which opens a
 * closed query when automatic opening is on.
 */
#include "rows/QueryRowSource.h"

#include "data/Query.h"

namespace consumo {

void QueryRowSource::open() const
{
    if (m_beforeOpen)
        m_beforeOpen(*m_query);
    m_query->open();
}

void QueryRowSource::ensureOpen() const
{
    if (m_autoOpen && !m_query->isOpen())
        open();
}

int QueryRowSource::rowCount() const
{
    ensureOpen();
    return m_query->rowCount();
}

QStringList QueryRowSource::fieldNames() const
{
    ensureOpen();
    return m_query->fieldNames();
}

int QueryRowSource::fieldIndex(const QString &name) const
{
    ensureOpen();
    return m_query->fieldIndex(name);
}

QVariant QueryRowSource::value(int row, int field) const
{
    ensureOpen();
    // Outside the result the answer is a null QVariant: with 3 rows, row 3 is already outside.
    if (row < 0 || row >= m_query->rowCount() || field < 0 || field >= m_query->fieldCount())
        return {};
    return m_query->value(row, field);
}

} // namespace consumo
