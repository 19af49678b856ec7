/*
 * Adapts two kinds of query to the export interface: one is walked by an index kept here, the
 * other passes each call to its forward reader.
 */
#include "export/QueryRows.h"

#include "data/ForwardQuery.h"
#include "data/Query.h"

namespace consumo {

QueryRows::QueryRows(const Query &query)
    : m_query(query)
{
}

QStringList QueryRows::fieldNames() const { return m_query.fieldNames(); }

bool QueryRows::next()
{
    // The index stops at rowCount(), so further calls stay false.
    if (m_row < m_query.rowCount())
        ++m_row;
    return m_row < m_query.rowCount();
}

QVariant QueryRows::value(int field) const { return m_query.value(m_row, field); }

qint64 QueryRows::size() const { return m_query.rowCount(); }

ForwardQueryRows::ForwardQueryRows(ForwardQuery &query)
    : m_query(query)
{
}

QStringList ForwardQueryRows::fieldNames() const { return m_query.fieldNames(); }

bool ForwardQueryRows::next() { return m_query.read(); }

QVariant ForwardQueryRows::value(int field) const { return m_query.value(field); }

} // namespace consumo
