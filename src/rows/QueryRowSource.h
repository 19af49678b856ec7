#pragma once

#include "engine/RowSource.h"

#include <functional>

namespace consumo {

class Query;

// A query as the report engine reads it (a pipeline). With automatic opening on,
// reading it while the query is closed opens it first, so a layout that
// generates again after the query was closed finds its rows; every opening
// runs the before-open handler, which binds what must be read at that moment.
class QueryRowSource : public RowSource {
public:
    using BeforeOpen = std::function<void(Query &)>;

    explicit QueryRowSource(Query &query) : m_query(&query) {}

    Query &query() const { return *m_query; }
    void setAutoOpen(bool on) { m_autoOpen = on; }
    bool autoOpen() const { return m_autoOpen; }
    void setBeforeOpen(BeforeOpen handler) { m_beforeOpen = std::move(handler); }

    // The before-open handler, then the query's own open.
    void open() const;

    int rowCount() const override;
    QStringList fieldNames() const override;
    int fieldIndex(const QString &name) const override;
    using RowSource::value;
    QVariant value(int row, int field) const override;

private:
    void ensureOpen() const;

    Query *m_query;
    bool m_autoOpen = false;
    BeforeOpen m_beforeOpen;
};

} // namespace consumo
