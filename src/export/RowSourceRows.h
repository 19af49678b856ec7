#pragma once

#include "export/ExportRows.h"

namespace consumo {

class RowSource;

// The rows of a report engine's row source, for export. The source is not
// owned and must outlive this object.
class RowSourceRows : public ExportRows {
public:
    explicit RowSourceRows(const RowSource &source);

    QStringList fieldNames() const override;
    bool next() override;
    QVariant value(int field) const override;
    qint64 size() const override;

private:
    const RowSource &m_source;
    int m_row = -1;
};

} // namespace consumo
