#pragma once

#include "engine/RowSource.h"

namespace consumo {

class Query;

// A query's result as the report engine's pipeline: the rows the query holds
// at the time the report generates (none while it is closed).
class QueryRowSource : public RowSource {
public:
    explicit QueryRowSource(const Query &query) : m_query(query) {}

    int rowCount() const override;
    QStringList fieldNames() const override;
    using RowSource::value;
    QVariant value(int row, int field) const override;
    int fieldIndex(const QString &name) const override;

private:
    const Query &m_query;
};

} // namespace consumo
