/*
 * Runs the company query and keeps, beside its rows, the index of the selected one. open() and
 * close() both reset that index, so a selection meant to survive a reopening has to be saved as
 * currentKey() and restored with locate().
 */
#include "reports/CompanyList.h"

#include "reports/sql/ReportStatements.h"

namespace consumo {

CompanyList::CompanyList() : m_rows(m_query)
{
    m_query.setSql(reportStatement(QStringLiteral("q_Empresa")));
}

void CompanyList::open()
{
    m_query.close();
    m_current = -1;
    m_query.open();
    m_current = count() > 0 ? 0 : -1;
}

void CompanyList::close()
{
    m_query.close();
    m_current = -1;
}

qint64 CompanyList::key(int row) const
{
    return m_query.fieldAt(row, m_query.fieldIndex(QStringLiteral("CODIGO_EMPRESA"))).asInteger();
}

QString CompanyList::name(int row) const
{
    return m_query.fieldAt(row, m_query.fieldIndex(QStringLiteral("RAZAO_SOCIAL"))).asString();
}

int CompanyList::rowOfKey(qint64 key) const
{
    for (int row = 0; row < count(); ++row)
        if (this->key(row) == key)
            return row;
    return -1;
}

// The index is checked against both ends because setCurrentRow() takes any number.
qint64 CompanyList::currentKey() const
{
    return m_current >= 0 && m_current < count() ? key(m_current) : 0;
}

bool CompanyList::locate(qint64 key)
{
    const int row = rowOfKey(key);
    if (row < 0)
        return false;
    m_current = row;
    return true;
}

} // namespace consumo
