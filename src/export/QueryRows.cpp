#include "export/QueryRows.h"

#include "data/Query.h"

namespace consumo {

QueryRows::QueryRows(const Query &query)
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
    if (m_row < m_query.rowCount())
        ++m_row;
    return m_row < m_query.rowCount();
}

QVariant QueryRows::value(int field) const { return m_query.value(m_row, field); }

qint64 QueryRows::size() const { return m_query.rowCount(); }

} // namespace consumo
