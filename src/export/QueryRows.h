#pragma once

#include "export/ExportRows.h"

namespace consumo {

class ForwardQuery;
class Query;

// The rows of an open query, for export, typed by their columns' types. The
// query is not owned and must stay open while the rows are read; its current
// row is left alone.
class QueryRows : public ExportRows {
public:
    explicit QueryRows(const Query &query);

    QStringList fieldNames() const override;
    bool next() override;
    QVariant value(int field) const override;
    qint64 size() const override;

private:
    const Query &m_query;
    int m_row = -1;
};

// The rows of a query read forward, for export, as they arrive: its count is
// not known beforehand, and they are read once.
class ForwardQueryRows : public ExportRows {
public:
    explicit ForwardQueryRows(ForwardQuery &query);

    QStringList fieldNames() const override;
    bool next() override;
    QVariant value(int field) const override;

private:
    ForwardQuery &m_query;
};

} // namespace consumo
