/*
 * Adapts a row source to the export interface, with the position in an index that starts before
 * the first row.
 */
#include "export/RowSourceRows.h"

#include "engine/RowSource.h"

namespace consumo {

RowSourceRows::RowSourceRows(const RowSource &source)
    : m_source(source)
{
}

QStringList RowSourceRows::fieldNames() const { return m_source.fieldNames(); }

bool RowSourceRows::next()
{
    // Stops at rowCount(), so next() stays false after the end.
    if (m_row < m_source.rowCount())
        ++m_row;
    return m_row < m_source.rowCount();
}

QVariant RowSourceRows::value(int field) const { return m_source.value(m_row, field); }

qint64 RowSourceRows::size() const { return m_source.rowCount(); }

} // namespace consumo
