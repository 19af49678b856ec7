#pragma once

#include "data/Query.h"
#include "rows/QueryRowSource.h"

namespace consumo {

// The companies the user may choose (q_Empresa, the pipeline ppBDEEmp): code 0
// " <Todas>" first. Its current row is the selected company, which the
// layouts print in their company line.
class CompanyList {
public:
    CompanyList();

    void open();    // closes and runs q_Empresa again; the current row goes to the first
    void close();
    bool isOpen() const { return m_query.isOpen(); }

    int count() const { return m_query.rowCount(); }
    qint64 key(int row) const;      // CODIGO_EMPRESA
    QString name(int row) const;    // RAZAO_SOCIAL as shown
    int rowOfKey(qint64 key) const; // -1 when the list has no such company

    int currentRow() const { return m_current; }
    void setCurrentRow(int row) { m_current = row; }
    qint64 currentKey() const;      // 0 when there is no current row
    bool locate(qint64 key);        // makes key's row current; false when missing

    Query &q_Empresa() { return m_query; }
    const RowSource &rows() const { return m_rows; }

private:
    Query m_query;
    QueryRowSource m_rows;
    int m_current = -1;
};

} // namespace consumo
