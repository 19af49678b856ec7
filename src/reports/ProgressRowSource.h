#pragma once

#include "engine/RowSource.h"

#include <functional>

namespace consumo {

// A row source read through another that tells how far the reading got:
// every few rows, the furthest row reached so far and the rows in all. An
// exception thrown from the handler stops whatever is reading. The source is
// not owned and must outlive this object.
class ProgressRowSource : public RowSource {
public:
    using Handler = std::function<void(qint64 reached, qint64 total)>;

    ProgressRowSource(const RowSource &source, Handler handler);

    int rowCount() const override { return m_source.rowCount(); }
    bool hasRow(int row) const override { return m_source.hasRow(row); }
    void release(int before) const override { m_source.release(before); }
    QStringList fieldNames() const override { return m_source.fieldNames(); }
    QVariant value(int row, int field) const override;
    int fieldIndex(const QString &name) const override { return m_source.fieldIndex(name); }

    // Rows between two calls of the handler.
    static constexpr int Step = 64;

private:
    const RowSource &m_source;
    Handler m_handler;
    mutable qint64 m_reached = 0;   // rows up to the furthest one read
    mutable qint64 m_told = -1;
};

} // namespace consumo
