#include "export/QueryRows.h"

#include "data/Query.h"

namespace consumo {

QueryRows::QueryRows(Query &query)
    : m_query(query)
{
}

QStringList QueryRows::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_query.fieldCount(); ++i)
        names << m_query.fieldName(i);
    return names;
}

bool QueryRows::next()
{
    if (m_query.isForward()) {
        // The first row is current as the query opens.
        if (m_row >= 0)
            m_query.next();
        m_row = 0;
        return !m_query.eof();
    }
    if (m_row < m_query.rowCount())
        ++m_row;
    return m_row < m_query.rowCount();
}

QVariant QueryRows::value(int field) const { return m_query.value(m_row, field); }

qint64 QueryRows::size() const { return m_query.isForward() ? -1 : m_query.rowCount(); }

} // namespace consumo
