#pragma once

#include "export/ExportRows.h"

namespace consumo {

class Query;

// The rows of an open query, for export, typed by their columns' types. The
// query is not owned and must stay open while the rows are read. A query
// opened forward only is read as its rows arrive.
class QueryRows : public ExportRows {
public:
    explicit QueryRows(Query &query);

    QStringList fieldNames() const override;
    bool next() override;
    QVariant value(int field) const override;
    qint64 size() const override;

private:
    Query &m_query;
    int m_row = -1;
};

} // namespace consumo
