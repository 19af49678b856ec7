#include "export/QueryRows.h"

#include "data/ForwardQuery.h"
#include "data/Query.h"

namespace consumo {

namespace {
QStringList namesOf(const Statement &statement)
{
    QStringList names;
    for (int i = 0; i < statement.fieldCount(); ++i)
        names << statement.fieldName(i);
    return names;
}
} // namespace

QueryRows::QueryRows(const Query &query)
    : m_query(query)
{
}

QStringList QueryRows::fieldNames() const { return namesOf(m_query); }

bool QueryRows::next()
{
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

QStringList ForwardQueryRows::fieldNames() const { return namesOf(m_query); }

bool ForwardQueryRows::next()
{
    // The first row is current as the query opens.
    if (m_started)
        m_query.next();
    m_started = true;
    return !m_query.eof();
}

QVariant ForwardQueryRows::value(int field) const { return m_query.value(field); }

} // namespace consumo
